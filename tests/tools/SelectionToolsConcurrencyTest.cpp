/*
 * Checks that the selection tools stay correct when several run at once. Four threads each call
 * the parallel true-peak gain, with four workers each, on their own stereo noise, and every result
 * must equal the single-pass gain computed beforehand. Six asynchronous WAV exports must each
 * report success and leave a file with every frame. The export test counts its callbacks in a
 * plain int and waits by pumping messages until all six have answered.
 */
#include "support/MessagePump.h"
#include "support/SoundFile.h"
#include "support/TestFolder.h"
#include "tools/AudioFileExporter.h"
#include "tools/TruePeakNormalizer.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{
    // Fills every channel with uniform noise in [-0.5, 0.5). The same seed always gives the same
    // buffer, so each caller's input can be reproduced.
    juce::AudioBuffer<float> makeNoise (int channels, int frames, juce::int64 seed)
    {
        juce::Random random (seed);
        juce::AudioBuffer<float> audio (channels, frames);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < frames; ++i)
                audio.setSample (c, i, random.nextFloat() - 0.5f);
        return audio;
    }
} // namespace

TEST (SelectionToolsConcurrency, SeveralTruePeakCallsAtOnceEachGetTheSinglePassGain)
{
    constexpr int callers = 4;
    constexpr int frames = 3 * 48000; // long enough to be cut into segments

    std::vector<juce::AudioBuffer<float>> inputs;
    // seen is sized up front, so each thread writes only its own slot and no vector grows while
    // the threads run.
    std::vector<std::optional<float>> expected, seen ((size_t) callers);
    for (int i = 0; i < callers; ++i)
    {
        inputs.push_back (makeNoise (2, frames, i + 1));
        // The expected gains are all computed on this thread before any worker starts, so the
        // concurrency under test cannot touch them.
        expected.push_back (TruePeakNormalizer::gainForTargetSinglePass (inputs.back(), -1.0f));
    }

    std::vector<std::thread> threads;
    for (int i = 0; i < callers; ++i)
        threads.emplace_back ([&, i]
                              { seen[(size_t) i] = TruePeakNormalizer::gainForTarget (inputs[(size_t) i], -1.0f, 4); });
    for (auto& t : threads)
        t.join();

    for (int i = 0; i < callers; ++i)
    {
        ASSERT_TRUE (seen[(size_t) i].has_value());
        // This is exact equality, not a tolerance: the concurrent parallel path must reproduce the
        // single-pass result bit for bit.
        EXPECT_EQ (*seen[(size_t) i], *expected[(size_t) i]);
    }
}

TEST (SelectionToolsConcurrency, ConcurrentAsyncExportsAllAnswerWithCompleteFiles)
{
    constexpr int exports = 6;
    constexpr int frames = 4800;
    TestFolder scratch ("orvelle-concurrent-export");

    int answered = 0;
    std::vector<juce::File> files;
    for (int i = 0; i < exports; ++i)
    {
        files.push_back (scratch.child ("export" + juce::String (i) + ".wav"));
        AudioFileExporter::exportWavAsync (makeNoise (2, frames, i), files.back(),
                                           [&answered] (juce::Result result, juce::File)
                                           {
                                               EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();
                                               ++answered;
                                           });
    }

    // Blocks while pumping messages until every export callback has run, and fails if the count is
    // not reached within the 60000 timeout.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return answered == exports; }, 60000));
    // Each file must read back with all 4800 frames, not just exist.
    for (const auto& file : files)
        EXPECT_EQ (SoundFile::read (file).frames, frames);
}
