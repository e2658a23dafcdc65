/*
 * Turns a selection into a measurement and then a line of text. measure asks TruePeakNormalizer
 * for the gain that would bring the true peak to 0 dBTP and turns that gain back into the peak
 * itself; for selections of at least minimumFrames it also feeds at most the first two channels to
 * libebur128, in interleaved chunks, for the gated integrated loudness. describe formats whichever
 * of the two values are present, with one decimal each.
 */
#include "tools/SelectionLoudness.h"
#include "capture/RollingAudioBuffer.h"
#include "tools/TruePeakNormalizer.h"

#include <ebur128.h>

#include <cmath>
#include <memory>
#include <vector>

const char* const SelectionLoudness::tooShortText = "TOO SHORT FOR LUFS";
const char* const SelectionLoudness::silentText = "SILENT: -inf LUFS";

namespace
{
    constexpr float peakReferenceDecibels = 0.0f; // the gain to 0 dBTP is the peak's reciprocal
    constexpr int framesPerFeed = 4096;
    constexpr int maximumChannels = 2;
    constexpr int loudnessDecimals = 1;

    struct StateDeleter
    {
        // ebur128_destroy takes the address of the pointer, so the deleter passes the address of
        // its own copy.
        void operator() (ebur128_state* state) const noexcept { ebur128_destroy (&state); }
    };

    /** The gated integrated loudness, or empty when every block falls below the gate. */
    std::optional<double> integratedLoudness (const juce::AudioBuffer<float>& audio)
    {
        const auto channels = (unsigned int) juce::jmin (audio.getNumChannels(), maximumChannels);
        std::unique_ptr<ebur128_state, StateDeleter> state (
            ebur128_init (channels, (unsigned long) RollingAudioBuffer::sampleRate, EBUR128_MODE_I));
        if (state == nullptr)
            return std::nullopt;

        // Sized once for a full chunk; the last, shorter chunk only fills and feeds its first
        // frames * channels values.
        std::vector<float> interleaved ((size_t) framesPerFeed * channels);
        for (int start = 0; start < audio.getNumSamples(); start += framesPerFeed)
        {
            const int frames = juce::jmin (framesPerFeed, audio.getNumSamples() - start);
            for (unsigned int c = 0; c < channels; ++c)
            {
                const float* source = audio.getReadPointer ((int) c, start);
                for (int i = 0; i < frames; ++i)
                    interleaved[(size_t) i * channels + c] = source[i];
            }
            ebur128_add_frames_float (state.get(), interleaved.data(), (size_t) frames);
        }

        double loudness = 0.0;
        // A non-finite result is treated as no loudness, so a selection whose blocks all fall
        // below the gate reads as silent, not as a number.
        if (ebur128_loudness_global (state.get(), &loudness) != EBUR128_SUCCESS || ! std::isfinite (loudness))
            return std::nullopt;

        return loudness;
    }

    juce::String decibels (double value) { return juce::String (value, loudnessDecimals); }
} // namespace

SelectionLoudness::Measurement SelectionLoudness::measure (const juce::AudioBuffer<float>& audio)
{
    Measurement result;
    if (const auto gain = TruePeakNormalizer::gainForTarget (audio, peakReferenceDecibels))
        result.truePeakDecibels = -juce::Decibels::gainToDecibels ((double) *gain, -1000.0);

    // 19200 frames at 48000 per second is exactly 400 ms; 19199 frames is too short.
    result.tooShort = audio.getNumSamples() < minimumFrames;
    if (! result.tooShort && audio.getNumChannels() > 0)
        result.integratedLufs = integratedLoudness (audio);

    return result;
}

juce::String SelectionLoudness::describe (const Measurement& measurement)
{
    const auto peak = measurement.truePeakDecibels.has_value() ? decibels (*measurement.truePeakDecibels) + " dBTP"
                                                               : juce::String ("-inf dBTP");
    if (measurement.tooShort)
        return juce::String (tooShortText) + "  " + peak;

    if (! measurement.integratedLufs.has_value())
        return measurement.truePeakDecibels.has_value() ? "-inf LUFS  " + peak : juce::String (silentText);

    return decibels (*measurement.integratedLufs) + " LUFS  " + peak;
}
