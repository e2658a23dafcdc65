#include "support/MessagePump.h"
#include "support/PulseServer.h"
#include "tools/PreviewOutput.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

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

namespace
{
    // A sound server's socket that takes connections into its backlog and never answers:
    // a client's connection attempt hangs until the socket closes.
    class SilentServerSocket
    {
    public:
        SilentServerSocket()
        {
            address.sun_family = AF_UNIX;
            const auto path = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                  .getNonexistentChildFile ("orvelle-silent", ".sock")
                                  .getFullPathName();
            if (path.getNumBytesAsUTF8() >= sizeof (address.sun_path))
                return;

            std::strncpy (address.sun_path, path.toRawUTF8(), sizeof (address.sun_path) - 1);
            descriptor = socket (AF_UNIX, SOCK_STREAM, 0);
            if (descriptor < 0 || bind (descriptor, (sockaddr*) &address, sizeof (address)) != 0
                || listen (descriptor, backlog) != 0)
                close();
        }

        ~SilentServerSocket() { close(); }

        bool isListening() const noexcept { return descriptor >= 0; }
        juce::String serverName() const { return "unix:" + juce::String (address.sun_path); }

        void close()
        {
            if (descriptor >= 0)
            {
                ::close (descriptor);
                unlink (address.sun_path);
            }
            descriptor = -1;
        }

    private:
        static constexpr int backlog = 8;
        sockaddr_un address {};
        int descriptor = -1;
    };
} // namespace

// The owner gives up waiting for a device thread stuck in opening (here: a server that never
// answers). When the opening ends later, the device must still be destroyed on the message
// thread: JUCE's device manager is message-thread only.
TEST (PreviewOutputConcurrency, ADeviceThreadThatOutlivesItsOwnerLeavesTheDeviceToTheMessageThread)
{
    constexpr int connectionAttemptMs = 500;

    SilentServerSocket silent;
    ASSERT_TRUE (silent.isListening());
    const juce::String server (std::getenv ("PULSE_SERVER"));
    setenv ("PULSE_SERVER", silent.serverName().toRawUTF8(), 1);
    const auto destroyedOffBefore = PreviewOutput::devicesDestroyedOffTheMessageThread();
    const auto aliveBefore = PreviewOutput::devicesAlive();

    {
        PreviewOutput output;
        output.probe();
        juce::Thread::sleep (connectionAttemptMs); // the device thread is waiting for an answer
        EXPECT_TRUE (output.isBusy());
    } // gives up waiting after its bounded time

    silent.close(); // the opening fails now, on the device thread
    EXPECT_TRUE (pumpMessagesUntil ([&] { return PreviewOutput::devicesAlive() <= aliveBefore; }, 20000));
    EXPECT_EQ (PreviewOutput::devicesDestroyedOffTheMessageThread(), destroyedOffBefore);

    if (server.isNotEmpty())
        setenv ("PULSE_SERVER", server.toRawUTF8(), 1);
    else
        unsetenv ("PULSE_SERVER");
}
