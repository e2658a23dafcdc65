/*
 * Drives a capture engine against a test PulseAudio server that is playing a six-second 440 Hz
 * burst, over several start/stop cycles. While each cycle runs, the message thread keeps reading
 * the buffer the way the view does and keeps flipping pause. After each stop it checks that the
 * frame total no longer grows. At the end it destroys a second engine while it is still capturing.
 */
#include "CaptureTestEngine.h"
#include "support/MessagePump.h"
#include "support/PulseServer.h"
#include "support/ToneAnalysis.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace
{
    using State = AudioCaptureEngine::State;

    constexpr int cycles = 4;
    constexpr int readingMilliseconds = 300;
    constexpr int quietCheckMilliseconds = 200;
    constexpr int waveformColumns = 400;
    // The reads cover the newest 48000 frames, so early in a cycle the total is smaller and the
    // requested start is negative; the buffer has to clip such a range, not fail.
    constexpr int64_t lastSecondFrames = 48000;
    constexpr int generousWaitMs = 10000;

    /** Reads the buffer the way the waveform view and the preview do, while capture writes it. */
    void readLikeTheView (AudioCaptureEngine& engine, std::vector<RollingAudioBuffer::WaveformPeak>& peaks)
    {
        // The total is read once so both calls ask for the same range even though capture keeps
        // advancing between them.
        const auto total = engine.getTotalFramesWritten();
        engine.getWaveformPeaks (peaks, waveformColumns, total - lastSecondFrames, total);
        const auto audio = engine.getAudioRange (total - lastSecondFrames, total);
        // A copy is clipped to what the ring holds, so it can be shorter than the span but never
        // longer.
        EXPECT_LE (audio.getNumSamples(), (int) lastSecondFrames);
    }

    TEST (PulseCaptureConcurrency, MessageThreadReadsWhileCapturingAndNothingArrivesAfterStop)
    {
        PulseServer server;
        ASSERT_TRUE (server.isRunning());

        const juce::TemporaryFile raw (".raw");
        ASSERT_TRUE (ToneAnalysis::writeRawBursts (raw.getFile(), { { 440.0, 0.5f, 6.0 } }, 0.0));
        // Playback runs on its own thread so this thread stays free to pump messages and read the
        // buffer while the tone plays.
        std::thread player ([&] { server.run (ToneAnalysis::pacatCommand (raw.getFile(), server.getSinkName())); });

        std::vector<RollingAudioBuffer::WaveformPeak> peaks;
        RecordingCaptureEngine capture;
        capture.engine.stopCapture(); // before any start: harmless

        for (int cycle = 0; cycle < cycles; ++cycle)
        {
            capture.engine.startCapture();
            // The predicate also reads on every pump step, so the reads race with start-up as well
            // as with steady capture.
            ASSERT_TRUE (pumpMessagesUntil (
                [&]
                {
                    readLikeTheView (capture.engine, peaks);
                    return capture.engine.getState() == State::Running;
                },
                generousWaitMs))
                << capture.lastText();

            // A null sink that had no listener may first finish a long idle block.
            const auto framesBefore = capture.engine.getTotalFramesWritten();
            // Only once frames are flowing does the stop check below prove anything.
            ASSERT_TRUE (pumpMessagesUntil ([&] { return capture.engine.getTotalFramesWritten() > framesBefore; },
                                            generousWaitMs));

            pumpMessagesUntil (
                [&]
                {
                    readLikeTheView (capture.engine, peaks);
                    // Pause flips on every pump step, and returning false keeps the loop going for
                    // the full readingMilliseconds.
                    capture.engine.setPaused (! capture.engine.isPaused());
                    return false;
                },
                readingMilliseconds);
            // Each cycle ends unpaused, so the next start does not begin in a paused state left
            // over from the toggling.
            capture.engine.setPaused (false);

            capture.engine.stopCapture();
            const auto framesAtStop = capture.engine.getTotalFramesWritten();
            // The thread sleeps rather than pumps here: any frame the capture delivers after
            // stopCapture would still raise the total.
            std::this_thread::sleep_for (std::chrono::milliseconds (quietCheckMilliseconds));
            EXPECT_EQ (capture.engine.getTotalFramesWritten(), framesAtStop) << "cycle " << cycle;
        }

        EXPECT_TRUE (capture.engine.hasReceivedAudio());

        {
            // Destroyed while running: the destructor detaches the capture before the buffer goes.
            RecordingCaptureEngine running;
            running.engine.startCapture();
            EXPECT_TRUE (running.waitForReport (State::Running, generousWaitMs)) << running.lastText();
            pumpMessagesFor (readingMilliseconds);
        }

        // The player thread has to be joined before it is destroyed, because destroying a joinable
        // std::thread calls std::terminate.
        player.join();
        pumpMessagesFor (readingMilliseconds);
    }
} // namespace
