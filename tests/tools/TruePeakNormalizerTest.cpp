/*
 * Tests TruePeakNormalizer::gainForTarget, which returns the gain that brings a buffer's true peak
 * to a target level in dB, or no value when no gain can be given. One test turns the gain back
 * into a measured peak and compares it with libebur128's true-peak meter on four synthetic stereo
 * signals. Another covers silence, empty buffers, NaN, infinity, very quiet input and very low
 * targets. The last checks that the threaded path matches gainForTargetSinglePass bit for bit
 * across many lengths, channel counts and thread counts.
 */
#include "tools/TruePeakNormalizer.h"

#include <ebur128.h>
#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace
{
    constexpr int sampleRate = 48000;
    // 10^(-1/20), the linear amplitude of -1 dB.
    constexpr float minusOneDbTruePeak = 0.891251f;
    constexpr double pi = juce::MathConstants<double>::pi;

    using Generator = std::function<float (int channel, int index)>;

    // Calls the generator once per sample, finishing channel 0 before channel 1, so a generator
    // that keeps state sees the channels in that order.
    juce::AudioBuffer<float> makeAudio (int channels, int frames, const Generator& generate)
    {
        juce::AudioBuffer<float> audio (channels, frames);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < frames; ++i)
                audio.setSample (c, i, generate (c, i));
        return audio;
    }

    /** Raised-cosine fade in and out over `fadeLength` samples. */
    float fade (int index, int length, int fadeLength)
    {
        // distance is how far the sample lies from the nearer end. For example, with fadeLength
        // 480, index 240 gives 0.5 - 0.5*cos(pi/2) = 0.5, and anything 480 or more from both ends
        // gives 1.
        const int distance = std::min (index, length - 1 - index);
        if (distance >= fadeLength)
            return 1.0f;
        return (float) (0.5 - 0.5 * std::cos (pi * distance / fadeLength));
    }

    /** libebur128's true peak over all channels (4x oversampling at 48 kHz). */
    double referenceTruePeak (const juce::AudioBuffer<float>& audio)
    {
        const auto channels = (unsigned) audio.getNumChannels();
        ebur128_state* state = ebur128_init (channels, sampleRate, EBUR128_MODE_TRUE_PEAK);
        // libebur128 takes interleaved frames, so the planar JUCE buffer is copied as channel 0,
        // channel 1, ... for each frame in turn.
        std::vector<float> interleaved ((size_t) audio.getNumSamples() * channels);
        for (int i = 0; i < audio.getNumSamples(); ++i)
            for (unsigned c = 0; c < channels; ++c)
                interleaved[(size_t) i * channels + c] = audio.getSample ((int) c, i);

        ebur128_add_frames_float (state, interleaved.data(), (size_t) audio.getNumSamples());

        // The result is the loudest channel's true peak as a linear amplitude, which fits one gain
        // applied to all channels.
        double peak = 0.0;
        for (unsigned c = 0; c < channels; ++c)
        {
            double channelPeak = 0.0;
            ebur128_true_peak (state, c, &channelPeak);
            peak = std::max (peak, channelPeak);
        }
        // ebur128_destroy takes the address of the state pointer.
        ebur128_destroy (&state);
        return peak;
    }

    // Converts linear amplitude to dB; for example, 0.5 gives about -6.02 dB.
    double toDecibels (double gain) { return 20.0 * std::log10 (gain); }
} // namespace

TEST (TruePeakNormalizer, AgreesWithLibebur128)
{
    constexpr int length = sampleRate;
    constexpr int shortFade = 480; // 10 ms
    // Noise below 16 kHz: libebur128's interpolation filter (4 phases of 12 taps)
    // rolls off near the Nyquist frequency and reads white noise up to 1 dB low, while a
    // band-limited reconstruction agrees with ours.
    constexpr double noiseBandEdge = 16000.0;
    // A fixed seed makes the noise, and so the measured levels, the same on every run.
    juce::Random random (42);
    std::vector<float> noise ((size_t) (2 * length));
    for (int c = 0; c < 2; ++c)
    {
        // Each channel gets a fresh filter, so channel 1 does not start from channel 0's filter
        // state.
        juce::dsp::IIR::Filter<float> lowPass (
            juce::dsp::IIR::Coefficients<float>::makeLowPass (sampleRate, noiseBandEdge));
        for (int i = 0; i < length; ++i)
            noise[(size_t) (c * length + i)] = lowPass.processSample (random.nextFloat() * 2.0f - 1.0f);
    }

    struct Case
    {
        const char* name;
        Generator generate;
    };

    const Case cases[] = {
        { "quarter-rate sine at 45 degrees",
          [] (int, int i) { return 0.5f * fade (i, length, shortFade) * (float) std::sin (pi * i / 2.0 + pi / 4.0); } },
        { "single 0.5 impulse", [] (int, int i) { return i == length / 2 ? 0.5f : 0.0f; } },
        { "full-scale 1 kHz square", [] (int, int i) { return (i % 48) < 24 ? 1.0f : -1.0f; } },
        { "noise plus high tones",
          [&] (int c, int i)
          {
              const double t = (double) i / sampleRate;
              return 0.5f * fade (i, length, shortFade) * noise[(size_t) (c * length + i)]
                  + 0.3f * (float) std::sin (2.0 * pi * 15000.0 * t + c)
                  + 0.2f * (float) std::sin (2.0 * pi * 19500.0 * t + 0.3);
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto audio = makeAudio (2, length, c.generate);
        // With a 0 dB target the gain is the reciprocal of the measured true peak, so 1 / gain
        // recovers our peak. For example, gain 2 means a peak of 0.5, about -6.02 dB.
        const auto gain = TruePeakNormalizer::gainForTarget (audio, 0.0f);
        ASSERT_TRUE (gain.has_value());

        const double ours = toDecibels (1.0 / *gain);
        const double reference = toDecibels (referenceTruePeak (audio));
        std::cout << "[ MEASURED ] " << c.name << ": ours " << ours << " dB, libebur128 " << reference << " dB"
                  << std::endl;
        // The bounds are asymmetric. Ours may read up to 0.6 dB above the reference but only 0.1
        // dB below it, so any disagreement leans toward a smaller gain.
        EXPECT_GE (ours, reference - 0.1) << "ours " << ours << " dB, libebur128 " << reference << " dB";
        EXPECT_LE (ours, reference + 0.6) << "ours " << ours << " dB, libebur128 " << reference << " dB";
    }
}

TEST (TruePeakNormalizer, EdgeCases)
{
    const auto impulse = makeAudio (2, 1000, [] (int c, int i) { return c == 0 && i == 500 ? 0.5f : 0.0f; });
    const auto square = makeAudio (2, sampleRate, [] (int, int i) { return (i % 48) < 24 ? 1.0f : -1.0f; });
    const auto zeros = makeAudio (2, 5000, [] (int, int) { return 0.0f; });
    auto withNaN = square;
    withNaN.setSample (1, 12345, std::numeric_limits<float>::quiet_NaN());
    auto withInfinity = square;
    withInfinity.setSample (0, 7, std::numeric_limits<float>::infinity());

    // Silence, zero frames, zero channels and any non-finite sample all give no gain rather than a
    // number.
    EXPECT_FALSE (TruePeakNormalizer::gainForTarget (zeros, -1.0f).has_value());
    EXPECT_FALSE (TruePeakNormalizer::gainForTarget (juce::AudioBuffer<float> (2, 0), -1.0f).has_value());
    EXPECT_FALSE (TruePeakNormalizer::gainForTarget (juce::AudioBuffer<float>(), -1.0f).has_value());
    EXPECT_FALSE (TruePeakNormalizer::gainForTarget (withNaN, -1.0f).has_value());
    EXPECT_FALSE (TruePeakNormalizer::gainForTarget (withInfinity, -1.0f).has_value());

    const auto squareGain = TruePeakNormalizer::gainForTarget (square, -1.0f);
    ASSERT_TRUE (squareGain.has_value());
    // The full-scale square's sample peak is 1, so a gain strictly below 10^(-1/20) shows the
    // overshoot between samples was measured.
    EXPECT_LT (*squareGain, minusOneDbTruePeak / 1.0f) << "the square overshoots between its samples";

    const auto impulseGain = TruePeakNormalizer::gainForTarget (impulse, -1.0f);
    ASSERT_TRUE (impulseGain.has_value());
    // The impulse's sample peak is 0.5, so its gain may be at most 0.891251 / 0.5 and must stay
    // positive.
    EXPECT_LE (*impulseGain, minusOneDbTruePeak / 0.5f);
    EXPECT_GT (*impulseGain, 0.0f);

    // A quiet signal is raised as far as needed: no upper limit.
    auto quiet = impulse;
    quiet.applyGain (1.0e-4f);
    // Scaling the input by 1e-4 should scale the gain by about 1e4. The tolerance is ten times
    // impulseGain, 0.1% of the expected value.
    EXPECT_NEAR (*TruePeakNormalizer::gainForTarget (quiet, -1.0f), *impulseGain * 1.0e4f, *impulseGain * 10.0f);

    // Very low targets give an engaged optional holding exactly 0, not an empty one; comparing an
    // empty optional to 0.0f would fail.
    EXPECT_EQ (TruePeakNormalizer::gainForTarget (square, -100.0f), 0.0f);
    EXPECT_EQ (TruePeakNormalizer::gainForTarget (square, -120.0f), 0.0f);
}

TEST (TruePeakNormalizer, ParallelPathGivesExactlyTheSinglePassGain)
{
    // A fixed seed keeps the bursts, and so the peak positions, the same on every run.
    juce::Random random (7);

    struct Case
    {
        int channels;
        int frames;
    };

    // Short, block-sized, odd and long lengths; long ones are cut into segments.
    const Case cases[] = { { 2, 1 },
                           { 2, 100 },
                           { 1, 4095 },
                           { 2, 4097 },
                           { 2, 131089 },
                           { 1, 262144 + 3 },
                           { 2, 20 * sampleRate + 123 },
                           { 3, 10 * sampleRate + 1 },
                           { 2, 60 * sampleRate } };

    for (const auto& c : cases)
    {
        // Mostly quiet noise with loud bursts at many places, including where the
        // segments of every thread count below begin, so the peak often lies right
        // after a segment's warm-up.
        auto audio = makeAudio (c.channels, c.frames, [&] (int, int) { return 0.05f * (random.nextFloat() - 0.5f); });
        for (const int parts : { 2, 3, 4, 6, 8, 11, 12, 16, 32 })
            for (int p = 1; p < parts; ++p)
            {
                // Bursts start at each p/parts boundary. For example, 100 frames split three ways
                // gives bursts at 33 and 66, each eight frames long, cut short by min at the end
                // of short buffers.
                const int at = (int) ((int64_t) c.frames * p / parts);
                for (int i = at; i < std::min (c.frames, at + 8); ++i)
                    audio.setSample (random.nextInt (c.channels), i, random.nextFloat() * 1.6f - 0.8f);
            }

        // The single-pass gain is the reference that every thread count must reproduce.
        const auto reference = TruePeakNormalizer::gainForTargetSinglePass (audio, -1.0f);
        ASSERT_TRUE (reference.has_value());

        for (const int threads : { 1, 2, 3, 8 })
        {
            SCOPED_TRACE (juce::String (c.channels) + " channels, " + juce::String (c.frames) + " frames, "
                          + juce::String (threads) + " threads");
            // Any thread count, including 1, must give the identical float, so a single differing
            // bit fails EXPECT_EQ.
            const auto fast = TruePeakNormalizer::gainForTarget (audio, -1.0f, threads);
            ASSERT_TRUE (fast.has_value());
            EXPECT_EQ (*fast, *reference); // bit for bit
        }
    }
}
