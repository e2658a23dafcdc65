#include "support/MessagePump.h"
#include "support/PulseServer.h"
#include "tools/PreviewOutput.h"

#include <gtest/gtest.h>

namespace
{
    juce::AudioBuffer<float> makeTone (int frames)
    {
        juce::AudioBuffer<float> audio (2, frames);
        for (int c = 0; c < audio.getNumChannels(); ++c)
            for (int i = 0; i < frames; ++i)
                audio.setSample (c, i, 0.25f * std::sin (0.05f * (float) i));
        return audio;
    }

    bool settled (const PreviewOutput& output)
    {
        return pumpMessagesUntil ([&] { return ! output.isBusy(); }, 20000);
    }

    constexpr int shortPreviewFrames = 480; // 10 ms
} // namespace

// The device is opened and closed on its own thread while the message thread asks for
// previews, ticks and reads the state: under the thread sanitizer this shows any state the
// two share without synchronisation.
TEST (PreviewOutputConcurrency, PreviewsTicksAndClosesFromTheMessageThreadWhileTheDeviceThreadWorks)
{
    PulseServer server;
    ASSERT_TRUE (server.isRunning());

    int unavailable = 0;
    PreviewOutput output;
    output.onUnavailable = [&] { ++unavailable; };
    output.probe();

    constexpr int rounds = 12;
    for (int round = 0; round < rounds; ++round)
    {
        output.play (makeTone (shortPreviewFrames));
        output.tick();
        (void) output.isPlaying();
        (void) output.isDeviceOpen();
        if (round % 3 == 2)
            output.close();
    }

    ASSERT_TRUE (settled (output));
    EXPECT_EQ (unavailable, 0);
    EXPECT_TRUE (output.isAvailable());

    // Idle ticks close the device once the last preview is over.
    output.play (makeTone (shortPreviewFrames));
    ASSERT_TRUE (settled (output));
    EXPECT_TRUE (output.isDeviceOpen());
    EXPECT_TRUE (pumpMessagesUntil (
        [&]
        {
            output.tick();
            return ! output.isDeviceOpen() && ! output.isBusy();
        },
        20000));
}

TEST (PreviewOutputConcurrency, WithoutAServerEachFailedOpeningIsReportedAndTheOwnerCanGoAtOnce)
{
    const juce::String server (std::getenv ("PULSE_SERVER"));
    PulseServer::pointAtNoServer();
    {
        int unavailable = 0;
        PreviewOutput output;
        output.onUnavailable = [&] { ++unavailable; };
        output.probe();
        output.play (makeTone (shortPreviewFrames));
        ASSERT_TRUE (settled (output));
        EXPECT_EQ (unavailable, 2);
        EXPECT_FALSE (output.isAvailable());
        EXPECT_FALSE (output.isDeviceOpen());

        // Destroyed with work still queued: it waits for the device thread, tells nobody.
        output.play (makeTone (shortPreviewFrames));
    }
    if (server.isNotEmpty())
        setenv ("PULSE_SERVER", server.toRawUTF8(), 1);
}
