/*
 * Measures stereo and mono test signals with SelectionLoudness and compares its integrated
 * loudness with libebur128's gated figure, and also with the EBU test figure where a case gives
 * one. Only the opening of the text from describe is checked. That opening is what shows how audio
 * that is too short for a gating block, silent, or below the absolute gate is reported.
 */
#include "tools/SelectionLoudness.h"

#include <ebur128.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <vector>

namespace
{
    constexpr int rate = 48000;
    constexpr double loudnessTolerance = 0.1;

    using Generator = std::function<float (int channel, int frame)>;

    juce::AudioBuffer<float> make (double seconds, const Generator& generate)
    {
        // Frames are seconds * rate, rounded: 0.4 s gives 19200 frames and 0.3 s gives 14400.
        juce::AudioBuffer<float> audio (2, (int) std::lround (seconds * rate));
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                audio.setSample (c, i, generate (c, i));
        return audio;
    }

    Generator sine (double frequency, double decibels)
    {
        // Peak amplitude from dBFS: -23 dB gives 10^(-23/20), about 0.0708.
        const double amplitude = std::pow (10.0, decibels / 20.0);
        return [=] (int, int i)
        { return (float) (amplitude * std::sin (2.0 * juce::MathConstants<double>::pi * frequency * i / rate)); };
    }

    Generator noise (double amplitude)
    {
        // One seeded generator is shared by every copy of the lambda. make draws all of channel 0
        // before channel 1, so the two channels get different noise.
        auto random = std::make_shared<juce::Random> (7);
        return [=] (int, int) { return (float) (amplitude * (random->nextFloat() * 2.0f - 1.0f)); };
    }

    /** libebur128's gated integrated loudness of the audio; empty for -inf. */
    std::optional<double> referenceLoudness (const juce::AudioBuffer<float>& audio)
    {
        // Integrated-loudness mode only. The audio goes in as one block of interleaved frames, the
        // layout ebur128_add_frames_float takes.
        ebur128_state* state = ebur128_init (2, rate, EBUR128_MODE_I);
        std::vector<float> interleaved ((size_t) audio.getNumSamples() * 2);
        for (int i = 0; i < audio.getNumSamples(); ++i)
            for (int c = 0; c < 2; ++c)
                interleaved[(size_t) i * 2 + (size_t) c] = audio.getSample (c, i);
        ebur128_add_frames_float (state, interleaved.data(), (size_t) audio.getNumSamples());
        double loudness = 0.0;
        ebur128_loudness_global (state, &loudness);
        ebur128_destroy (&state);
        // A non-finite result is turned into an empty optional, the same way integratedLufs
        // reports no loudness.
        return std::isfinite (loudness) ? std::optional<double> (loudness) : std::nullopt;
    }

    struct LoudnessCase
    {
        const char* name;
        double seconds;
        Generator generate;
        std::optional<double> expectedLufs; // the standard's own figure, where there is one
        // The text that describe's output must begin with.
        const char* textStart;
    };
} // namespace

TEST (SelectionLoudness, AgreesWithLibebur128AndSaysWhatItCannotMeasure)
{
    const LoudnessCase cases[] = {
        // A stereo 1 kHz sine at -23 dBFS measures -23.0 LUFS (EBU Tech 3341, case 1).
        { "reference tone", 20.0, sine (1000.0, -23.0), -23.0, "-23.0 LUFS  -23.0 dBTP" },
        { "ten seconds of loud noise", 10.0, noise (0.8), std::nullopt, "" },
        { "quiet low tone", 5.0, sine (100.0, -40.0), std::nullopt, "" },
        { "exactly one gating block", 0.4, sine (1000.0, -20.0), -20.0, "-20.0 LUFS" },
        { "silence", 10.0, [] (int, int) { return 0.0f; }, std::nullopt, "SILENT: -inf LUFS" },
        { "below the absolute gate", 5.0, sine (1000.0, -80.0), std::nullopt, "-inf LUFS  -80.0 dBTP" },
        { "shorter than a gating block", 0.3, sine (1000.0, -6.0), std::nullopt, "TOO SHORT FOR LUFS  -6.0 dBTP" },
        { "short silence", 0.1, [] (int, int) { return 0.0f; }, std::nullopt, "TOO SHORT FOR LUFS  -inf dBTP" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto audio = make (c.seconds, c.generate);
        const auto measured = SelectionLoudness::measure (audio);
        const auto text = SelectionLoudness::describe (measured);
        std::cout << "[ MEASURED ] " << c.name << ": " << text << std::endl;
        EXPECT_TRUE (text.startsWith (c.textStart)) << text;

        // Too-short audio has no loudness, so the reference comparison is skipped; the frame count
        // must also be below minimumFrames.
        if (measured.tooShort)
        {
            EXPECT_LT (audio.getNumSamples(), SelectionLoudness::minimumFrames);
            EXPECT_FALSE (measured.integratedLufs.has_value());
            continue;
        }

        const auto reference = referenceLoudness (audio);
        // Both sides must agree on whether a loudness exists before the values are compared.
        ASSERT_EQ (measured.integratedLufs.has_value(), reference.has_value());
        if (! reference.has_value())
            continue;

        // Within 0.1 LU of libebur128, and also of the standard's figure when the case has one.
        EXPECT_NEAR (*measured.integratedLufs, *reference, loudnessTolerance);
        if (c.expectedLufs.has_value())
        {
            EXPECT_NEAR (*measured.integratedLufs, *c.expectedLufs, loudnessTolerance);
        }
    }
}

TEST (SelectionLoudness, OneChannelAudioIsMeasuredAsOneChannel)
{
    juce::AudioBuffer<float> mono (1, rate * 2);
    const auto tone = sine (1000.0, -23.0);
    for (int i = 0; i < mono.getNumSamples(); ++i)
        mono.setSample (0, i, tone (0, i));

    const auto measured = SelectionLoudness::measure (mono);
    ASSERT_TRUE (measured.integratedLufs.has_value());
    // One channel carries half the power of the same tone in two: 3 LU less.
    EXPECT_NEAR (*measured.integratedLufs, -26.0, loudnessTolerance);
    // For this sine the true peak matches its sample peak, so -23 dBFS in should read as about -23
    // dBTP.
    ASSERT_TRUE (measured.truePeakDecibels.has_value());
    EXPECT_NEAR (*measured.truePeakDecibels, -23.0, loudnessTolerance);
}
