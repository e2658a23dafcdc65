/*
 * Exercises the PulseAudio system capture engine end to end against a real sound server started
 * for each test: tone bursts are played into a sink with pacat, and the audio the engine stored
 * meanwhile is searched for bursts whose level, frequency and order are checked. The helpers share
 * one pattern: captureRuns starts capture and waits for a Running report, playAndCapture marks the
 * engine's frame count before playback and reads what was written since, and playUntilHeard
 * repeats that while a device switch settles. Parameterised suites cover sink sample formats,
 * recovery under PulseAudio and PipeWire from a missing or stopped server and from changing sinks,
 * and the gain set by the sink's channel count, with stderr captured to check the logged lines.
 */
#include "CaptureTestEngine.h"
#include "capture/PulseAudioSystemCapture.h"
#include "support/MessagePump.h"
#include "support/PulseServer.h"
#include "support/StderrCapture.h"
#include "support/ToneAnalysis.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
    using State = AudioCaptureEngine::State;

    // Passed to findBursts as the level that separates a burst from silence; the quieter test
    // burst, at amplitude 0.25, sits well above it.
    constexpr float burstThreshold = 0.05f;
    // Largest allowed gap, in decibels, between the played and the captured amplitude of a burst.
    constexpr double levelToleranceDb = 0.5;
    // Relative tolerance: 1% allows 10 Hz of error on the 1000 Hz burst and 20 Hz on the 2000 Hz
    // one.
    constexpr double frequencyTolerance = 0.01;
    // Time given after pacat returns so the tail of the playback reaches the engine's store before
    // the range is read.
    constexpr int settleAfterPlaybackMs = 400;
    constexpr int generousWaitMs = 10000;
    // A switch of device goes through the session manager on PipeWire, which on a machine busy
    // with parallel tests can take a good while.
    constexpr int deviceSwitchWaitMs = 30000;

    // A 1000 Hz burst at amplitude 0.5, then a 2000 Hz burst at half that level, so a swapped
    // order, a wrong gain or a wrong sample rate each shows up in the checks.
    const std::vector<ToneBurst> lowThenHigh { { 1000.0, 0.5f, 0.5 }, { 2000.0, 0.25f, 0.5 } };

    /** Plays the bursts into `sink` with pacat and returns what the engine stored meanwhile. */
    std::vector<MeasuredBurst> playAndCapture (RecordingCaptureEngine& capture, const PulseServer& server,
                                               const juce::String& sink, const std::vector<ToneBurst>& bursts)
    {
        // TemporaryFile deletes the raw file when it leaves scope at the end of this call.
        const juce::TemporaryFile raw (".raw");
        // EXPECT rather than ASSERT, because gtest's ASSERT macros cannot be used in a function
        // that returns a value; a failed write then shows up as missing bursts.
        EXPECT_TRUE (ToneAnalysis::writeRawBursts (raw.getFile(), bursts, 0.25));

        // The frame count taken before playback limits the analysis to audio written from here on,
        // so sound captured earlier is not counted.
        const auto firstFrame = capture.engine.getTotalFramesWritten();
        juce::String output;
        // Run through the server helper so pacat reaches this test's server; its output is printed
        // if it fails.
        EXPECT_EQ (server.run (ToneAnalysis::pacatCommand (raw.getFile(), sink), &output), 0) << output;
        pumpMessagesFor (settleAfterPlaybackMs);

        // Reads every frame written between the mark and now; findBursts returns one entry for
        // each burst it detects in that span.
        const auto audio = capture.engine.getAudioRange (firstFrame, capture.engine.getTotalFramesWritten());
        return ToneAnalysis::findBursts (audio, burstThreshold);
    }

    /** Keeps playing the bursts into `sink` until they are heard (a switch of device takes a
    moment) or the wait for a switch is over; returns what was heard last. */
    std::vector<MeasuredBurst> playUntilHeard (RecordingCaptureEngine& capture, const PulseServer& server,
                                               const juce::String& sink)
    {
        std::vector<MeasuredBurst> found;
        // Each try plays both bursts afresh and keeps only that try's result; the loop stops once
        // both are found. When deviceSwitchWaitMs runs out, the last partial or empty result is
        // returned and expectLowThenHigh reports the shortfall.
        pumpMessagesUntil (
            [&]
            {
                found = playAndCapture (capture, server, sink, lowThenHigh);
                return found.size() == lowThenHigh.size();
            },
            deviceSwitchWaitMs);
        return found;
    }

    /** Starts capture against `server` and waits until it runs. */
    ::testing::AssertionResult captureRuns (const PulseServer& server, RecordingCaptureEngine& capture)
    {
        // Checked first, so a server that never started is reported as such instead of as a
        // capture timeout.
        if (! server.isRunning())
            return ::testing::AssertionFailure() << "the sound server did not start";

        capture.engine.startCapture();
        // Starting is asynchronous: success means a Running report arrived within the wait, and
        // otherwise the last report's text is given.
        if (! capture.waitForReport (State::Running, generousWaitMs))
            return ::testing::AssertionFailure() << "capture is not running: " << capture.lastText();

        return ::testing::AssertionSuccess();
    }

    void expectLowThenHigh (const std::vector<MeasuredBurst>& found)
    {
        // ASSERT ends this helper when the count differs, so the indexed checks below never read
        // past the result.
        ASSERT_EQ (found.size(), lowThenHigh.size());

        for (size_t i = 0; i < found.size(); ++i)
        {
            // Zero decibels means the captured level matches the played one, so a wrong gain or a
            // misread sample format fails here.
            EXPECT_NEAR (ToneAnalysis::decibels (found[i].amplitude, lowThenHigh[i].amplitude), 0.0, levelToleranceDb)
                << "burst " << i;
            EXPECT_NEAR (found[i].frequency, lowThenHigh[i].frequency, lowThenHigh[i].frequency * frequencyTolerance)
                << "burst " << i;
        }

        // The first burst must end before the second starts, which checks their order and that the
        // two were not merged into one.
        EXPECT_LT (found[0].endFrame, found[1].startFrame);
    }

    //==============================================================================
    using Daemon = PulseServer::Daemon;

    const char* nameOf (Daemon daemon) { return daemon == Daemon::pipeWire ? "PipeWire" : "PulseAudio"; }

    // One format case: the daemon to run, the sample format given to its sink, and the format line
    // the engine must log for it.
    struct SinkFormatCase
    {
        Daemon daemon;
        const char* sinkFormat;
        const char* formatLine;
    };

    class PulseCaptureSignal : public ::testing::TestWithParam<SinkFormatCase>
    {
    };

    TEST_P (PulseCaptureSignal, KnownBurstsArriveWithTheirLevelFrequencyAndOrder)
    {
        PulseServer::Options options;
        options.daemon = GetParam().daemon;
        options.sinkFormat = GetParam().sinkFormat;
        PulseServer server (options);
        StderrCapture log;
        RecordingCaptureEngine capture;
        ASSERT_TRUE (captureRuns (server, capture));
        // Since report 0 there must be exactly Starting then Running, with no failure on the way.
        EXPECT_EQ (capture.statesSince (0), (std::vector<State> { State::Starting, State::Running }));

        const auto found = playAndCapture (capture, server, server.getSinkName(), lowThenHigh);
        // Capture is stopped and the log finished before the checks, so the log holds everything
        // written while capture ran.
        capture.engine.stopCapture();
        const auto lines = log.finish();

        expectLowThenHigh (found);
        EXPECT_TRUE (lines.contains (GetParam().formatLine)) << lines;
        // A stereo sink must give a compensation of 1.00x in every format case.
        EXPECT_TRUE (lines.contains ("Sondrel output device: 2 channels, capture compensation: 1.00x\n")) << lines;
    }

    // The 24-bit-in-32 and big-endian cases check that the engine converts those layouts, each
    // with the bit depth and kind it must log; only float32le also runs under PipeWire.
    INSTANTIATE_TEST_SUITE_P (
        SinkFormats, PulseCaptureSignal,
        ::testing::Values (
            SinkFormatCase { Daemon::pulseAudio, "float32le", "Sondrel capture format: 48000 Hz, 32-bit float PCM\n" },
            SinkFormatCase { Daemon::pulseAudio, "s16le", "Sondrel capture format: 48000 Hz, 16-bit integer PCM\n" },
            SinkFormatCase { Daemon::pulseAudio, "s24le", "Sondrel capture format: 48000 Hz, 24-bit integer PCM\n" },
            SinkFormatCase { Daemon::pulseAudio, "s24-32le", "Sondrel capture format: 48000 Hz, 24-bit integer PCM\n" },
            SinkFormatCase { Daemon::pulseAudio, "s32be", "Sondrel capture format: 48000 Hz, 32-bit integer PCM\n" },
            SinkFormatCase { Daemon::pulseAudio, "float32be", "Sondrel capture format: 48000 Hz, 32-bit float PCM\n" },
            SinkFormatCase { Daemon::pipeWire, "float32le", "Sondrel capture format: 48000 Hz, 32-bit float PCM\n" }),
        [] (const auto& info) {
            // Joins the daemon and the format, with '-' removed because gtest parameter names
            // allow only letters, digits and underscores, e.g. PulseAudio with s24-32le gives
            // PulseAudios2432le.
            return nameOf (info.param.daemon)
                + juce::String (info.param.sinkFormat).removeCharacters ("-").toStdString();
        });

    //==============================================================================
    /** Points this process at an address where no server listens, for one scope. */
    struct NoSoundServer
    {
        NoSoundServer()
        {
            // An existing PULSE_SERVER value is saved so the destructor can restore it.
            if (const char* existing = std::getenv ("PULSE_SERVER"))
                previous = existing;
            PulseServer::pointAtNoServer();
        }

        ~NoSoundServer()
        {
            // With no saved value the variable is removed, so later tests see the environment as
            // before.
            if (previous.isEmpty())
                unsetenv ("PULSE_SERVER");
            else
                setenv ("PULSE_SERVER", previous.toRawUTF8(), 1);
        }

        juce::String previous;
    };

    TEST (PulseCaptureFailure, NoServerFailsWithTheConnectionTextAndTheEngineStaysUsable)
    {
        NoSoundServer noServer;
        RecordingCaptureEngine capture;

        // A second start after a failure must fail in the same way, showing that a failed engine
        // can be started again.
        for (int attempt = 0; attempt < 2; ++attempt)
        {
            capture.engine.startCapture();
            ASSERT_TRUE (capture.waitForReport (State::Failed, generousWaitMs)) << "attempt " << attempt;
            // The text must equal what describeError builds for a refused connection; its prefix
            // is checked separately below.
            EXPECT_EQ (capture.lastText(),
                       PulseAudioSystemCapture::describeError ("PulseAudioConnect", PA_ERR_CONNECTIONREFUSED));
            EXPECT_TRUE (capture.lastText().startsWith ("PulseAudioConnect failed [PulseAudio "));
        }

        EXPECT_EQ (capture.engine.getState(), State::Failed);
        EXPECT_FALSE (capture.engine.hasReceivedAudio());
        // Nothing was stored, so asking for 4800 frames yields an empty buffer.
        EXPECT_EQ (capture.engine.getAudioRange (0, 4800).getNumSamples(), 0);

        // Stopping from Failed must still reach and report Stopped.
        capture.engine.stopCapture();
        EXPECT_TRUE (capture.waitForReport (State::Stopped));
        EXPECT_EQ (capture.engine.getState(), State::Stopped);
    }

    //==============================================================================
    /** Recovery runs against both servers a desktop may have: PulseAudio itself, and
    PipeWire with its PulseAudio front end. */
    class PulseCaptureRecovery : public ::testing::TestWithParam<Daemon>
    {
    protected:
        // Only the daemon varies between the two runs; every other option keeps its default.
        static PulseServer::Options serverOptions()
        {
            PulseServer::Options options;
            options.daemon = GetParam();
            return options;
        }
    };

    TEST_P (PulseCaptureRecovery, ServerThatStartsLaterIsPickedUpWithoutARestart)
    {
        PulseServer server (serverOptions());
        // Stopped at once, so capture starts against no server while the object stays available
        // for a restart.
        server.stop();

        RecordingCaptureEngine capture;
        capture.engine.startCapture();
        ASSERT_TRUE (capture.waitForReport (State::Failed, generousWaitMs));
        EXPECT_EQ (capture.lastText(),
                   PulseAudioSystemCapture::describeError ("PulseAudioConnect", PA_ERR_CONNECTIONREFUSED));

        // startCapture is not called again: the engine must retry on its own and reach Running.
        ASSERT_TRUE (server.start());
        ASSERT_TRUE (capture.waitForReport (State::Running, generousWaitMs)) << capture.lastText();
        // The full report history shows a first attempt that failed and a later retry that ran.
        EXPECT_EQ (capture.statesSince (0),
                   (std::vector<State> { State::Starting, State::Failed, State::Starting, State::Running }));
    }

    TEST_P (PulseCaptureRecovery, ServerStoppedGivesFailedAndCaptureReturnsWhenItIsBack)
    {
        PulseServer server (serverOptions());
        RecordingCaptureEngine capture;
        ASSERT_TRUE (captureRuns (server, capture));

        server.stop();
        ASSERT_TRUE (capture.waitForReport (State::Failed, generousWaitMs));
        // Losing a server after connecting gives the PulseAudioConnection prefix, unlike
        // PulseAudioConnect when the server was never reached.
        EXPECT_TRUE (capture.lastText().startsWith ("PulseAudioConnection failed [PulseAudio ")) << capture.lastText();
        // Index of the Failed report, so the history checked next starts with it.
        const auto failedAt = capture.reports->size() - 1;
        const auto framesWhileDown = capture.engine.getTotalFramesWritten();

        ASSERT_TRUE (server.start());
        ASSERT_TRUE (capture.waitForReport (State::Running, generousWaitMs)) << capture.lastText();
        EXPECT_EQ (capture.statesSince (failedAt),
                   (std::vector<State> { State::Failed, State::Starting, State::Running }));

        const auto found = playAndCapture (capture, server, server.getSinkName(), lowThenHigh);
        expectLowThenHigh (found);
        // More frames than were counted while the server was down, so writing resumed after
        // recovery.
        EXPECT_GT (capture.engine.getTotalFramesWritten(), framesWhileDown);
    }

    TEST_P (PulseCaptureRecovery, FollowsTheDefaultSinkToASecondNullSink)
    {
        PulseServer server (serverOptions());
        RecordingCaptureEngine capture;
        ASSERT_TRUE (captureRuns (server, capture));

        juce::String output;
        ASSERT_EQ (server.run ("pactl load-module module-null-sink sink_name=second_sink", &output), 0) << output;
        // pactl load-module prints the new module's index; it is kept so this exact sink can be
        // unloaded later.
        const auto secondSinkModule = output.trim();
        ASSERT_EQ (server.run ("pactl set-default-sink second_sink", &output), 0) << output;

        // Switching takes a moment; keep playing until the new sink is heard (or give up).
        expectLowThenHigh (playUntilHeard (capture, server, "second_sink"));
        EXPECT_EQ (capture.engine.getState(), State::Running);

        // The first sink is no longer what we hear.
        EXPECT_TRUE (playAndCapture (capture, server, server.getSinkName(), lowThenHigh).empty());

        // The second device goes away (headphones unplugged): back to the first sink, with
        // no failure on show meanwhile.
        const auto reportsBefore = capture.reports->size();
        // Unloading the module removes the sink capture is following.
        ASSERT_EQ (server.run ("pactl unload-module " + secondSinkModule, &output), 0) << output;
        expectLowThenHigh (playUntilHeard (capture, server, server.getSinkName()));
        // No state report at all while switching back: a vanished default device is handled as a
        // switch, not a failure.
        EXPECT_TRUE (capture.statesSince (reportsBefore).empty());
        EXPECT_EQ (capture.engine.getState(), State::Running);
    }

    TEST_P (PulseCaptureRecovery, LosingTheOnlyOutputDeviceAndGettingItBack)
    {
        PulseServer server (serverOptions());
        RecordingCaptureEngine capture;
        ASSERT_TRUE (captureRuns (server, capture));
        const auto runningAt = capture.reports->size();

        juce::String output;
        // Unloading by module name removes every null sink, leaving the server without this test's
        // output device.
        ASSERT_EQ (server.run ("pactl unload-module module-null-sink", &output), 0) << output;

        if (GetParam() == Daemon::pipeWire)
        {
            // PipeWire's session manager puts a dummy output in the place of the last device:
            // capture follows it (hearing silence) rather than failing, even for the moment
            // the server still names the device that went.
            pumpMessagesFor (PulseAudioSystemCapture::deviceSwitchGraceMilliseconds + settleAfterPlaybackMs);
            // The default sink must now be something other than the removed one.
            ASSERT_EQ (server.run ("pactl get-default-sink", &output), 0) << output;
            EXPECT_NE (output.trim(), server.getSinkName());
            // Either no report since Running, or the last report is Running again, so any brief
            // change ended in recovery.
            EXPECT_TRUE (capture.statesSince (runningAt).empty() || capture.reports->back().state == State::Running)
                << capture.lastText();
            EXPECT_EQ (capture.engine.getState(), State::Running);
        }
        else
        {
            // Plain PulseAudio supplies no replacement device, so the engine fails with the
            // no-device text.
            ASSERT_TRUE (capture.waitForReport (State::Failed, generousWaitMs));
            EXPECT_EQ (capture.lastText(), "PulseAudioServerInfo returned no output device.");
        }
        const auto downAt = capture.reports->size();

        // Reloaded under the original name, so getSinkName refers to it again.
        ASSERT_EQ (server.run ("pactl load-module module-null-sink sink_name=" + server.getSinkName(), &output), 0)
            << output;
        expectLowThenHigh (playUntilHeard (capture, server, server.getSinkName()));
        EXPECT_EQ (capture.engine.getState(), State::Running);
        // However the device was lost, getting it back must not pass through Failed.
        for (const auto state : capture.statesSince (downAt))
            EXPECT_NE (state, State::Failed);
    }

    INSTANTIATE_TEST_SUITE_P (Servers, PulseCaptureRecovery, ::testing::Values (Daemon::pulseAudio, Daemon::pipeWire),
                              [] (const auto& info) { return std::string (nameOf (info.param)); });

    //==============================================================================
    struct ChannelCase
    {
        int sinkChannels;
        const char* logLine;
        float gain;
    };

    class PulseCaptureCompensation : public ::testing::TestWithParam<ChannelCase>
    {
    };

    TEST_P (PulseCaptureCompensation, DefaultSinkChannelsSetTheGainAndTheLogLine)
    {
        PulseServer::Options options;
        options.sinkChannels = GetParam().sinkChannels;
        PulseServer server (options);
        StderrCapture log;
        RecordingCaptureEngine capture;
        // The result is kept and the log finished before asserting, so the log is collected even
        // when the assertion fails and returns early.
        const auto running = captureRuns (server, capture);
        const auto lines = log.finish();

        ASSERT_TRUE (running);
        EXPECT_TRUE (lines.contains (GetParam().logLine)) << lines;
        EXPECT_EQ (capture.engine.getCaptureGain(), GetParam().gain);
    }

    // Only the 4-channel sink raises the gain, to 2.00x; 2 and 6 channels both stay at 1.00x.
    INSTANTIATE_TEST_SUITE_P (
        Channels, PulseCaptureCompensation,
        ::testing::Values (ChannelCase { 4, "Sondrel output device: 4 channels, capture compensation: 2.00x\n", 2.0f },
                           ChannelCase { 2, "Sondrel output device: 2 channels, capture compensation: 1.00x\n", 1.0f },
                           ChannelCase { 6, "Sondrel output device: 6 channels, capture compensation: 1.00x\n", 1.0f }),
        [] (const auto& info) { return std::to_string (info.param.sinkChannels) + "Channels"; });
} // namespace
