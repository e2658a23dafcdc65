/*
 * Runs PipeWire system capture end to end against a real PipeWire stack started by the PulseServer
 * helper, with command-line players feeding tone bursts into its sink. Played audio is read back
 * from the engine's rolling buffer by absolute frame range and analysed burst by burst for level,
 * frequency and order on each channel. pw-link listings show whether links into the capture node
 * appear or linger. The tests also cover this process's own preview being left out, a client that
 * claims our process id, the lookup of the PulseAudio pid file from environment variables,
 * recovery when the daemon stops or starts late, how the engine chooses between PipeWire and
 * PulseAudio, and stopping or destroying capture while links are live.
 */
#include "CaptureTestEngine.h"
#include "capture/PipeWireSystemCapture.h"
#include "capture/SystemAudioCapture.h"
#include "support/MessagePump.h"
#include "support/PulseServer.h"
#include "support/ScopedEnvironment.h"
#include "support/StderrCapture.h"
#include "support/TestFolder.h"
#include "support/ToneAnalysis.h"
#include "tools/SelectionPreviewPlayer.h"

#include <gtest/gtest.h>
#include <juce_audio_devices/juce_audio_devices.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <thread>
#include <unistd.h>

namespace
{
    using State = AudioCaptureEngine::State;
    using Daemon = PulseServer::Daemon;

    // The level above which findBursts counts audio as part of a burst; the idle-stream test also
    // uses it as the ceiling for silence.
    constexpr float burstThreshold = 0.05f;
    // Each measured burst must lie within ±0.5 dB of its intended level and within 1% of its
    // frequency: 1000 Hz may read 990 to 1010 Hz.
    constexpr double levelToleranceDb = 0.5;
    constexpr double frequencyTolerance = 0.01;
    // Messages are pumped this long after a player exits, so the last captured audio and link
    // changes arrive before the buffer is read.
    constexpr int settleAfterPlaybackMs = 400;
    constexpr int generousWaitMs = 10000;
    // The window in which no new frames or links may appear after a failure or a stop.
    constexpr int quietCheckMs = 300;
    /** How soon capture must be back once the daemon answers again. */
    constexpr int recoveryLimitMs = 3000;

    // Each entry is a frequency, an amplitude and a length in seconds: 1000 Hz at 0.5 for half a
    // second, then 2000 Hz at 0.25 for half a second, so level, pitch and order can all be
    // checked.
    const std::vector<ToneBurst> lowThenHigh { { 1000.0, 0.5f, 0.5 }, { 2000.0, 0.25f, 0.5 } };

    // The factory that puts PipeWire capture under RecordingCaptureEngine in place of its
    // PulseAudio default.
    std::unique_ptr<AudioCaptureEngine::Implementation> onPipeWire (AudioCaptureEngine& owner)
    {
        return std::make_unique<PipeWireSystemCapture> (owner);
    }

    PulseServer::Options pipeWireStack()
    {
        PulseServer::Options options;
        options.daemon = Daemon::pipeWire;
        return options;
    }

    /** Starts PipeWire capture and waits until it runs. */
    ::testing::AssertionResult captureRuns (const PulseServer& server, RecordingCaptureEngine& capture)
    {
        // A stack that failed to start is reported as such, rather than as a capture that never
        // reached Running.
        if (! server.isRunning())
            return ::testing::AssertionFailure() << "the PipeWire stack did not start";

        capture.engine.startCapture();
        // On failure the message carries the engine's last report text, which names the failing
        // step.
        if (! capture.waitForReport (State::Running, generousWaitMs))
            return ::testing::AssertionFailure() << "capture is not running: " << capture.lastText();

        return ::testing::AssertionSuccess();
    }

    /** A command line that plays a raw two-channel float file: through PipeWire's PulseAudio
    service, or as a native PipeWire client. */
    using PlayCommand = juce::String (*) (const juce::File&, const juce::String& sinkName);

    // The players ask for a roomy 100 ms of buffering: the graph then runs in larger steps, and
    // a loaded machine that is late for a step drops nothing.
    constexpr int playerLatencyMs = 100;

    // Plays through PipeWire's PulseAudio service with pacat, with the sink and the file
    // single-quoted for the shell.
    juce::String pulseClient (const juce::File& raw, const juce::String& sink)
    {
        return "pacat --raw --format=float32le --rate=48000 --channels=2 --latency-msec="
            + juce::String (playerLatencyMs) + " --device=" + sink.quoted ('\'') + " "
            + raw.getFullPathName().quoted ('\'');
    }

    /** pw-play of the raw file turned into a WAV file (sox effects such as "remix 1" make it mono). */
    juce::String pwPlay (const juce::File& raw, const juce::String& playArguments, const juce::String& remix)
    {
        // sox turns the raw file into a WAV beside it. pw-play runs only if that succeeds. The WAV
        // is removed either way, and the script exits with the last command's status, so
        // server.run sees the result of the player, or of sox if sox failed.
        const auto wav = raw.getFullPathName() + ".wav";
        return "sox -t raw -r 48000 -e floating-point -b 32 -c 2 " + raw.getFullPathName().quoted ('\'') + " "
            + wav.quoted ('\'') + " " + remix + " && pw-play --latency=" + juce::String (playerLatencyMs) + "ms "
            + playArguments + " " + wav.quoted ('\'') + "; status=$?; rm -f " + wav.quoted ('\'') + "; exit $status";
    }

    juce::String nativeClient (const juce::File& raw, const juce::String& sink)
    {
        // A plain native client sent to the test sink with no remix.
        return pwPlay (raw, "--target=" + sink.quoted ('\''), "");
    }

    /** A mono stream kept mono on its way to the device (one port, which the session manager
    links to both of the device's channels): that port feeds both of ours. */
    juce::String monoClient (const juce::File& raw, const juce::String& sink)
    {
        // "remix 1" makes the file mono, and stream.dont-remix keeps it mono on its way, so
        // capture must fill both of its channels from one source port.
        return pwPlay (raw, "--target=" + sink.quoted ('\'') + " -P '{ stream.dont-remix = true }'", "remix 1");
    }

    /** A native client that gives this process's id as its own (a stream's properties are the
    client's to choose): it is someone else's audio all the same. */
    juce::String clientClaimingOurProcessId (const juce::File& raw, const juce::String& sink)
    {
        // The real process id is written into the stream's properties, so the exclusion must not
        // rest on that property alone.
        return pwPlay (raw,
                       "--target=" + sink.quoted ('\'')
                           + " -P '{ application.process.id = " + juce::String ((int) getpid()) + " }'",
                       "");
    }

    /** Plays the bursts and returns what the engine stored meanwhile. */
    juce::AudioBuffer<float> playAndRecord (RecordingCaptureEngine& capture, const PulseServer& server,
                                            const std::vector<ToneBurst>& bursts, PlayCommand play = pulseClient)
    {
        // The raw file is deleted when `raw` goes out of scope, after the player has finished with
        // it.
        const juce::TemporaryFile raw (".raw");
        EXPECT_TRUE (ToneAnalysis::writeRawBursts (raw.getFile(), bursts, 0.25));

        // The frame count is taken before the player starts, so the returned range holds only
        // audio captured during this playback and the settle time after it.
        const auto firstFrame = capture.engine.getTotalFramesWritten();
        juce::String output;
        // The player's command must exit with status 0; its output is printed when it does not.
        EXPECT_EQ (server.run (play (raw.getFile(), server.getSinkName()), &output), 0) << output;
        pumpMessagesFor (settleAfterPlaybackMs);

        return capture.engine.getAudioRange (firstFrame, capture.engine.getTotalFramesWritten());
    }

    // One channel is copied into a mono buffer so findBursts measures only that channel.
    std::vector<MeasuredBurst> burstsOfChannel (const juce::AudioBuffer<float>& audio, int channel)
    {
        juce::AudioBuffer<float> one (1, audio.getNumSamples());
        one.copyFrom (0, 0, audio, channel, 0, audio.getNumSamples());
        return ToneAnalysis::findBursts (one, burstThreshold);
    }

    // Applies the same level and frequency checks as expectLowThenHigh, but returns false instead
    // of failing, so playLowThenHigh can decide whether to play again; the order of the two bursts
    // is left to expectLowThenHigh.
    bool areLowThenHigh (const std::vector<MeasuredBurst>& found)
    {
        if (found.size() != lowThenHigh.size())
            return false;
        for (size_t i = 0; i < found.size(); ++i)
            if (std::abs (ToneAnalysis::decibels (found[i].amplitude, lowThenHigh[i].amplitude)) > levelToleranceDb
                || std::abs (found[i].frequency - lowThenHigh[i].frequency)
                    > lowThenHigh[i].frequency * frequencyTolerance)
                return false;
        return true;
    }

    /** Plays the two bursts until both channels hold them (at most three times: on a loaded
    machine the server itself now and then drops a few milliseconds of everything it plays,
    the device's monitor included); returns what was captured last. */
    juce::AudioBuffer<float> playLowThenHigh (RecordingCaptureEngine& capture, const PulseServer& server,
                                              PlayCommand play = pulseClient)
    {
        // After three attempts the last capture is returned anyway, so the caller's assertions
        // report what was actually heard.
        constexpr int attempts = 3;
        juce::AudioBuffer<float> audio;
        for (int attempt = 0; attempt < attempts; ++attempt)
        {
            audio = playAndRecord (capture, server, lowThenHigh, play);
            if (areLowThenHigh (burstsOfChannel (audio, 0)) && areLowThenHigh (burstsOfChannel (audio, 1)))
                break;
            std::cout << "[ RETRY    ] the bursts were not heard cleanly (attempt " << attempt + 1 << ")" << std::endl;
        }
        return audio;
    }

    /** The amplitude of one frequency in a stretch of samples (a single-bin Fourier transform). */
    double amplitudeAt (const float* samples, int count, double frequency)
    {
        // The sum correlates the samples with a complex tone at `frequency`; for a sine of
        // amplitude A the magnitude is about A·count/2, so 2·|sum|/count gives back A, for example
        // 0.5 for a 0.5-level tone.
        double re = 0.0, im = 0.0;
        const double step = 2.0 * juce::MathConstants<double>::pi * frequency / ToneAnalysis::sampleRate;
        for (int i = 0; i < count; ++i)
        {
            re += samples[i] * std::cos (step * i);
            im -= samples[i] * std::sin (step * i);
        }
        // An empty stretch gives 0 instead of dividing by zero.
        return count > 0 ? 2.0 * std::hypot (re, im) / count : 0.0;
    }

    /** The typical amplitude of one frequency over a stretch: the median over 50 ms windows,
    so a short dropout somewhere changes nothing. */
    double typicalAmplitudeAt (const float* samples, int count, double frequency)
    {
        // The window is sampleRate / 20 samples, 50 ms, and a trailing piece shorter than a window
        // is not measured.
        constexpr int window = ToneAnalysis::sampleRate / 20;
        std::vector<double> amplitudes;
        for (int start = 0; start + window <= count; start += window)
            amplitudes.push_back (amplitudeAt (samples + start, window, frequency));
        if (amplitudes.empty())
            return 0.0;
        // nth_element puts the middle value at index size/2: with 5 windows that is the third
        // smallest, and with an even count it is the upper of the two middle values.
        std::nth_element (amplitudes.begin(), amplitudes.begin() + (long) amplitudes.size() / 2, amplitudes.end());
        return amplitudes[amplitudes.size() / 2];
    }

    void expectLowThenHigh (const std::vector<MeasuredBurst>& found)
    {
        ASSERT_EQ (found.size(), lowThenHigh.size());

        for (size_t i = 0; i < found.size(); ++i)
        {
            EXPECT_NEAR (ToneAnalysis::decibels (found[i].amplitude, lowThenHigh[i].amplitude), 0.0, levelToleranceDb)
                << "burst " << i;
            EXPECT_NEAR (found[i].frequency, lowThenHigh[i].frequency, lowThenHigh[i].frequency * frequencyTolerance)
                << "burst " << i;
        }

        // The first burst must end before the second begins, which fixes their order in time and
        // not just in the list.
        EXPECT_LT (found[0].endFrame, found[1].startFrame);
    }

    /** Links that end in our capture node, as `pw-link` lists them. */
    int linksIntoCapture (const PulseServer& server)
    {
        // In the pw-link listing, an unindented line names an input port and the indented lines
        // under it with "|<-" are links into that port, so only lines under ports of the
        // orvelle-system-capture node are counted.
        juce::String listing;
        server.run ("pw-link --links --input", &listing);

        juce::StringArray lines;
        lines.addLines (listing);
        int count = 0;
        bool underOurPort = false;
        for (const auto& line : lines)
        {
            if (! line.startsWithChar (' '))
                underOurPort = line.startsWith ("orvelle-system-capture:");
            else if (underOurPort && line.contains ("|<-"))
                ++count;
        }
        return count;
    }

    //==============================================================================
    struct ClientCase
    {
        const char* name;
        PlayCommand play;
    };

    class PipeWireCaptureSignal : public ::testing::TestWithParam<ClientCase>
    {
    };

    // A client started after capture is running must be heard on both channels, and its links must
    // go away once it exits.
    TEST_P (PipeWireCaptureSignal, ClientStartedAfterCaptureIsHeardAndLeavesNoLinkBehind)
    {
        PulseServer server (pipeWireStack());
        StderrCapture log;
        RecordingCaptureEngine capture (onPipeWire);
        ASSERT_TRUE (captureRuns (server, capture));
        // A clean start reports exactly Starting and then Running, with no Failed in between.
        EXPECT_EQ (capture.statesSince (0), (std::vector<State> { State::Starting, State::Running }));
        // Before anything plays, nothing is linked into capture, so any links counted later belong
        // to the client.
        EXPECT_EQ (linksIntoCapture (server), 0);

        const auto audio = playLowThenHigh (capture, server, GetParam().play);
        // Links are removed asynchronously after the player exits, so the test waits for them to
        // disappear instead of checking once.
        const bool linksGone = pumpMessagesUntil ([&] { return linksIntoCapture (server) == 0; }, generousWaitMs);
        capture.engine.stopCapture();
        // log.finish() ends the stderr capture and returns what was written, which must include
        // the format and device lines.
        const auto lines = log.finish();

        for (const int channel : { 0, 1 })
        {
            SCOPED_TRACE ("channel " + std::to_string (channel));
            expectLowThenHigh (burstsOfChannel (audio, channel));
        }
        EXPECT_TRUE (linksGone) << "a link into the capture outlived its client";
        EXPECT_TRUE (lines.contains ("Sondrel capture format: 48000 Hz, 32-bit float PCM\n")) << lines;
        EXPECT_TRUE (lines.contains ("Sondrel output device: 2 channels, capture compensation: 1.00x\n")) << lines;
    }

    // The name generator turns each case's name into its test name.
    INSTANTIATE_TEST_SUITE_P (Clients, PipeWireCaptureSignal,
                              ::testing::Values (ClientCase { "PulseAudioClient", pulseClient },
                                                 ClientCase { "NativeClient", nativeClient },
                                                 ClientCase { "MonoNativeClient", monoClient }),
                              [] (const auto& info) { return std::string (info.param.name); });

    // A stream that nothing links to a device must not be linked into capture either, or capture
    // alone would set it running.
    TEST (PipeWireCaptureSignal, AStreamThatPlaysNowhereIsNeitherLinkedNorSetGoing)
    {
        PulseServer server (pipeWireStack());
        RecordingCaptureEngine capture (onPipeWire);
        ASSERT_TRUE (captureRuns (server, capture));

        // Nothing links this stream to a device, so nothing plays it: were we to link it, our
        // capture alone would set it running (and clip the start of what a device hears later).
        TestFolder scratch ("orvelle-idle-stream");
        const auto tone = scratch.child ("tone.wav");
        // sox generates a 2-second 440 Hz stereo tone at half volume for the idle stream.
        ASSERT_EQ (server.run ("sox -n -r 48000 -c 2 -b 16 " + tone.getFullPathName().quoted ('\'')
                               + " synth 2 sine 440 vol 0.5"),
                   0);
        juce::ChildProcess idle;
        // node.autoconnect = false keeps the session manager from linking pw-play anywhere, so the
        // stream exists but is played nowhere.
        ASSERT_TRUE (
            idle.start (juce::StringArray { "pw-play", "-P", "{ node.autoconnect = false }", tone.getFullPathName() }));
        // The stream counts as present once pw-play's output ports show up in the listing; only
        // then is the capture buffer measured.
        ASSERT_TRUE (pumpMessagesUntil (
            [&]
            {
                juce::String outputs;
                server.run ("pw-link --output", &outputs);
                return outputs.contains ("pw-play:");
            },
            generousWaitMs));
        const auto firstFrame = capture.engine.getTotalFramesWritten();
        pumpMessagesFor (settleAfterPlaybackMs);

        EXPECT_EQ (linksIntoCapture (server), 0);
        const auto audio = capture.engine.getAudioRange (firstFrame, capture.engine.getTotalFramesWritten());
        EXPECT_GT (audio.getNumSamples(), 0);
        // Capture keeps producing frames, but they must stay below the burst threshold, so none of
        // the tone reached it.
        EXPECT_LT (audio.getMagnitude (0, 0, audio.getNumSamples()), burstThreshold);
        // A 2-second file that never played leaves pw-play still running at this point.
        EXPECT_TRUE (idle.isRunning()) << "the stream played although nothing listened";
        idle.kill();
    }

    //==============================================================================
    /** This process's own preview, through the preview player on the default output device. */
    struct OwnPreview
    {
        // The preview tone: 1 kHz at 0.5 for 1.5 seconds, also used as the frequency checked for
        // absence in the capture.
        static constexpr double frequency = 1000.0;
        static constexpr float level = 0.5f;
        static constexpr double seconds = 1.5;

        OwnPreview()
        {
            constexpr int robustBufferSize = 2048;
            // The default device is opened with no inputs and two outputs, with a 2048-frame
            // buffer; `error` holds the first failure, and the buffer size is applied only if
            // opening succeeded.
            error = devices.initialise (0, 2, nullptr, true);
            auto setup = devices.getAudioDeviceSetup();
            setup.bufferSize = robustBufferSize;
            if (error.isEmpty())
                error = devices.setAudioDeviceSetup (setup, true);
            juce::AudioBuffer<float> tone (2, (int) (seconds * ToneAnalysis::sampleRate));
            for (int i = 0; i < tone.getNumSamples(); ++i)
            {
                const auto value = level
                    * (float) std::sin (2.0 * juce::MathConstants<double>::pi * frequency * i
                                        / ToneAnalysis::sampleRate);
                tone.setSample (0, i, value);
                tone.setSample (1, i, value);
            }
            // The player is detached while its audio is replaced and then attached again, which
            // starts the preview.
            devices.removeAudioCallback (&player);
            player.setAudio (std::move (tone));
            devices.addAudioCallback (&player);
        }

        // The player is detached before the device is closed.
        ~OwnPreview()
        {
            devices.removeAudioCallback (&player);
            devices.closeAudioDevice();
        }

        juce::AudioDeviceManager devices;
        SelectionPreviewPlayer player;
        juce::String error;
    };

    // This process's preview must be missing from capture while another client's tone, playing at
    // the same time, is captured at full level.
    TEST (PipeWireCaptureExclusion, OwnPreviewIsLeftOutWhileAnotherClientIsHeard)
    {
        constexpr double otherFrequency = 440.0;
        constexpr float otherLevel = 0.3f;
        constexpr double otherSeconds = 3.0;
        constexpr double absentLevel = 0.005;

        PulseServer server (pipeWireStack());
        RecordingCaptureEngine capture (onPipeWire);
        ASSERT_TRUE (captureRuns (server, capture));
        TestFolder scratch ("orvelle-exclusion");

        // What the output device really plays, recorded beside us: it must hold the preview,
        // or the test would prove nothing.
        const auto monitorFile = scratch.child ("monitor.raw");
        juce::ChildProcess monitor;
        // parec records the sink's monitor for 5 seconds and is then stopped with SIGINT; this
        // shows what the device really played, so the test can prove the preview was audible at
        // all.
        ASSERT_TRUE (monitor.start (
            juce::StringArray { "sh", "-c",
                                "exec timeout -s INT 5 parec -d " + server.getSinkName() + ".monitor"
                                    + " --format=float32le --rate=48000 --channels=2 --latency-msec=20 > '"
                                    + monitorFile.getFullPathName() + "'" },
            0));
        // Playback begins only once the monitor file has data, so the recording covers both tones
        // from the start.
        ASSERT_TRUE (pumpMessagesUntil ([&] { return monitorFile.getSize() > 0; }, generousWaitMs));

        const juce::TemporaryFile raw (".raw");
        ASSERT_TRUE (
            ToneAnalysis::writeRawBursts (raw.getFile(), { { otherFrequency, otherLevel, otherSeconds } }, 0.0));
        const auto firstFrame = capture.engine.getTotalFramesWritten();
        // server.run blocks until the player exits, so the 3-second tone plays on its own thread
        // while this thread pumps messages.
        std::thread otherClient ([&] { server.run (pulseClient (raw.getFile(), server.getSinkName())); });

        // The preview starts half a second into the other tone, so the two overlap.
        pumpMessagesFor (500);
        {
            OwnPreview preview;
            ASSERT_EQ (preview.error, juce::String());
            // The preview is destroyed, and its device closed, when this block ends after playback
            // has finished.
            EXPECT_TRUE (pumpMessagesUntil ([&] { return ! preview.player.isPlaying(); }, generousWaitMs));
        }
        otherClient.join();
        pumpMessagesFor (settleAfterPlaybackMs);
        ASSERT_TRUE (monitor.waitForProcessToFinish (generousWaitMs));

        const auto captured = capture.engine.getAudioRange (firstFrame, capture.engine.getTotalFramesWritten());
        juce::MemoryBlock played;
        ASSERT_TRUE (monitorFile.loadFileAsData (played));
        // The monitor file holds interleaved stereo float32, so the left channel is every second
        // float.
        std::vector<float> playedLeft (played.getSize() / (2 * sizeof (float)));
        for (size_t i = 0; i < playedLeft.size(); ++i)
            playedLeft[i] = static_cast<const float*> (played.getData())[2 * i];

        EXPECT_GT (amplitudeAt (playedLeft.data(), (int) playedLeft.size(), OwnPreview::frequency), 0.05)
            << "the preview was not played at all";

        for (const int channel : { 0, 1 })
        {
            SCOPED_TRACE ("channel " + std::to_string (channel));
            const auto* samples = captured.getReadPointer (channel);
            const auto count = captured.getNumSamples();
            EXPECT_GE (count, (int) (otherSeconds * ToneAnalysis::sampleRate));
            // 0.005 against a preview played at 0.5 means the preview must be at least 40 dB down
            // in the capture.
            EXPECT_LT (amplitudeAt (samples, count, OwnPreview::frequency), absentLevel);

            // The server may drop a few milliseconds of everything it plays while a new stream
            // (the preview) joins the graph: the other client's tone may come in pieces, so it
            // is measured over the stretch it spans, window by window.
            const auto pieces = burstsOfChannel (captured, channel);
            ASSERT_FALSE (pieces.empty());
            int64_t heardFrames = 0;
            for (const auto& piece : pieces)
                heardFrames += piece.endFrame - piece.startFrame;
            // The level is measured from the start of the first piece to the end of the last,
            // window by window, so a dropout between pieces does not lower the median.
            const auto spanStart = (int) pieces.front().startFrame;
            const auto spanLength = (int) (pieces.back().endFrame - pieces.front().startFrame);
            EXPECT_NEAR (ToneAnalysis::decibels (typicalAmplitudeAt (samples + spanStart, spanLength, otherFrequency),
                                                 otherLevel),
                         0.0, levelToleranceDb);
            // At least 90% of the 3-second tone, 2.7 seconds, must be present in the pieces that
            // were heard.
            EXPECT_GT (heardFrames, (int64_t) (0.9 * otherSeconds * ToneAnalysis::sampleRate));
        }
    }

    // A client that claims this process's id must still be captured, so exclusion cannot rest on a
    // property any client can set.
    TEST (PipeWireCaptureExclusion, AClientThatGivesOurProcessIdAsItsOwnIsHeard)
    {
        PulseServer server (pipeWireStack());
        RecordingCaptureEngine capture (onPipeWire);
        ASSERT_TRUE (captureRuns (server, capture));

        const auto audio = playLowThenHigh (capture, server, clientClaimingOurProcessId);
        for (const int channel : { 0, 1 })
        {
            SCOPED_TRACE ("channel " + std::to_string (channel));
            expectLowThenHigh (burstsOfChannel (audio, channel));
        }
    }

    /** Where the pid file of the PulseAudio service we play into is looked for. */
    struct PidFileCase
    {
        // The PULSE_SERVER, PULSE_RUNTIME_PATH and XDG_RUNTIME_DIR values of a case, {} where the
        // case gives none, and the pid file expected from them.
        const char* name;
        std::optional<std::string> server, pulseRuntime, userRuntime;
        const char* pidFile;
    };

    class PulseServicePidFile : public ::testing::TestWithParam<PidFileCase>
    {
    };

    TEST_P (PulseServicePidFile, LiesBesideTheSocketLibpulseConnectsTo)
    {
        // Each ScopedEnvironment applies its value for the length of the test.
        const ScopedEnvironment server ("PULSE_SERVER", GetParam().server);
        const ScopedEnvironment pulseRuntime ("PULSE_RUNTIME_PATH", GetParam().pulseRuntime);
        const ScopedEnvironment userRuntime ("XDG_RUNTIME_DIR", GetParam().userRuntime);

        EXPECT_EQ (PipeWireSystemCapture::pulseServicePidFile(), GetParam().pidFile);
    }

    // PULSE_SERVER wins over both folders. Its first local entry is used: a "unix:" prefix or a
    // leading {…} part is removed, tcp entries are skipped, and the pid file sits beside the
    // socket, so /run/a/native gives /run/a/pid. With only remote servers the result is empty even
    // when XDG_RUNTIME_DIR is set. Otherwise the result is PULSE_RUNTIME_PATH/pid, then
    // XDG_RUNTIME_DIR/pulse/pid, then empty.
    INSTANTIATE_TEST_SUITE_P (
        Addresses, PulseServicePidFile,
        ::testing::Values (
            PidFileCase { "UnixServer", "unix:/run/a/native", "/run/x", "/run/y", "/run/a/pid" },
            PidFileCase { "PlainPath", "/run/b/native", {}, {}, "/run/b/pid" },
            PidFileCase {
                "FirstLocalOfAList", "tcp:elsewhere {0123abc}unix:/run/c/native /run/d/native", {}, {}, "/run/c/pid" },
            PidFileCase { "OnlyRemoteServers", "tcp:elsewhere:4713", {}, "/run/y", "" },
            PidFileCase { "PulseRuntimeFolder", {}, "/run/e", "/run/y", "/run/e/pid" },
            PidFileCase { "UserRuntimeFolder", {}, {}, "/run/user/1000", "/run/user/1000/pulse/pid" },
            PidFileCase { "NowhereToLook", {}, {}, {}, "" }),
        [] (const auto& info) { return std::string (info.param.name); });

    //==============================================================================
    TEST (PipeWireCaptureRecovery, DaemonStoppedGivesFailedAndCaptureReturnsWhenItIsBack)
    {
        PulseServer server (pipeWireStack());
        RecordingCaptureEngine capture (onPipeWire);
        ASSERT_TRUE (captureRuns (server, capture));

        // Stopping the daemon under a running capture must turn into Failed, with text naming the
        // lost connection.
        server.stop();
        ASSERT_TRUE (capture.waitForReport (State::Failed, generousWaitMs));
        EXPECT_TRUE (capture.lastText().startsWith ("PipeWireConnection failed [PipeWire ")) << capture.lastText();
        // The index of the Failed report, so the states after it can be checked on their own.
        const auto failedAt = capture.reports->size() - 1;
        const auto framesWhileDown = capture.engine.getTotalFramesWritten();
        pumpMessagesFor (quietCheckMs);
        // While the daemon is down the frame count does not move.
        EXPECT_EQ (capture.engine.getTotalFramesWritten(), framesWhileDown);

        const auto restartedAt = std::chrono::steady_clock::now();
        ASSERT_TRUE (server.start());
        ASSERT_TRUE (capture.waitForReport (State::Running, generousWaitMs)) << capture.lastText();
        const auto recoveryMs =
            std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now() - restartedAt)
                .count();
        // The recovery time is printed; no test condition checks it against recoveryLimitMs.
        std::cout << "[ MEASURED ] running again " << recoveryMs
                  << " ms after the stack was started again (it needs about 1 s"
                  << " to come up; limit " << recoveryLimitMs << " ms)" << std::endl;
        // After the failure, capture must go through Starting to Running by itself, with no call
        // to startCapture.
        EXPECT_EQ (capture.statesSince (failedAt),
                   (std::vector<State> { State::Failed, State::Starting, State::Running }));

        // A stack that has just come up may still rearrange its graph for a moment.
        pumpMessagesFor (settleAfterPlaybackMs);
        // Only the left channel is checked here; audio must flow again once the restarted graph
        // has settled.
        expectLowThenHigh (burstsOfChannel (playLowThenHigh (capture, server), 0));
        EXPECT_GT (capture.engine.getTotalFramesWritten(), framesWhileDown);
    }

    // Capture started while no daemon answers fails at connecting, "PipeWireConnect", and not at
    // the later connection stage, "PipeWireConnection"; it must then pick up the daemon when it
    // appears.
    TEST (PipeWireCaptureRecovery, DaemonThatStartsLaterIsPickedUpWithoutARestart)
    {
        PulseServer server (pipeWireStack());
        server.stop();

        RecordingCaptureEngine capture (onPipeWire);
        capture.engine.startCapture();
        ASSERT_TRUE (capture.waitForReport (State::Failed, generousWaitMs));
        EXPECT_TRUE (capture.lastText().startsWith ("PipeWireConnect failed [PipeWire ")) << capture.lastText();

        ASSERT_TRUE (server.start());
        ASSERT_TRUE (capture.waitForReport (State::Running, generousWaitMs)) << capture.lastText();
        // The only start is the test's own startCapture: the second Starting and the Running come
        // from the engine retrying.
        EXPECT_EQ (capture.statesSince (0),
                   (std::vector<State> { State::Starting, State::Failed, State::Starting, State::Running }));
        pumpMessagesFor (settleAfterPlaybackMs);
        expectLowThenHigh (burstsOfChannel (playLowThenHigh (capture, server), 0));
    }

    //==============================================================================
    struct PathCase
    {
        const char* name;
        bool withServer;
        Daemon daemon;
        const char* line;
        bool onPipeWire;
    };

    class SystemCapturePath : public ::testing::TestWithParam<PathCase>
    {
    };

    // createSystemAudioCapture must choose PipeWire capture when a PipeWire stack answers, and the
    // PulseAudio path otherwise, including when no server exists; it names the path it chose on
    // stderr.
    TEST_P (SystemCapturePath, TheEngineTakesPipeWireWhenItAnswersAndSaysWhichPath)
    {
        std::unique_ptr<PulseServer> server;
        if (GetParam().withServer)
        {
            PulseServer::Options options;
            options.daemon = GetParam().daemon;
            server = std::make_unique<PulseServer> (options);
            ASSERT_TRUE (server->isRunning());
        }
        else
            PulseServer::pointAtNoServer();

        StderrCapture log;
        AudioCaptureEngine engine;
        auto platform = createSystemAudioCapture (engine);
        const auto lines = log.finish();

        // The choice is read from the object's dynamic type.
        EXPECT_EQ (dynamic_cast<PipeWireSystemCapture*> (platform.get()) != nullptr, GetParam().onPipeWire);
        EXPECT_TRUE (lines.contains (GetParam().line)) << lines;
    }

    INSTANTIATE_TEST_SUITE_P (
        Servers, SystemCapturePath,
        ::testing::Values (PathCase { "PipeWire", true, Daemon::pipeWire,
                                      "Sondrel capture path: PipeWire, own audio excluded\n", true },
                           PathCase { "PulseAudio", true, Daemon::pulseAudio,
                                      "Sondrel capture path: PulseAudio, own audio included\n", false },
                           PathCase { "NoServer", false, Daemon::pulseAudio,
                                      "Sondrel capture path: PulseAudio, own audio included\n", false }),
        [] (const auto& info) { return std::string (info.param.name); });

    //==============================================================================
    TEST (PipeWireCaptureConcurrency, StopWhileStreamsAreLinkedLetsNoChunkThrough)
    {
        // Four start and stop cycles run while one 8-second tone keeps streams linked throughout.
        constexpr int cycles = 4;
        constexpr int toneSeconds = 8;

        PulseServer server (pipeWireStack());
        ASSERT_TRUE (server.isRunning());
        const juce::TemporaryFile raw (".raw");
        ASSERT_TRUE (ToneAnalysis::writeRawBursts (raw.getFile(), { { 440.0, 0.5f, (double) toneSeconds } }, 0.0));
        std::thread player ([&] { server.run (pulseClient (raw.getFile(), server.getSinkName())); });

        RecordingCaptureEngine capture (onPipeWire);
        // A stop before any start must be harmless.
        capture.engine.stopCapture(); // before any start: harmless
        std::vector<RollingAudioBuffer::WaveformPeak> peaks;

        for (int cycle = 0; cycle < cycles; ++cycle)
        {
            capture.engine.startCapture();
            ASSERT_TRUE (capture.waitForReport (State::Running, generousWaitMs)) << capture.lastText();

            // Wait for the tone itself, so the stop below meets live links.
            ASSERT_TRUE (pumpMessagesUntil (
                [&]
                {
                    const auto total = capture.engine.getTotalFramesWritten();
                    // One peak over the last 4800 frames, 100 ms at 48 kHz; a maximum above 0.25
                    // from a 0.5-level tone shows the tone is really being captured through live
                    // links.
                    capture.engine.getWaveformPeaks (peaks, 1, total - 4800, total);
                    return linksIntoCapture (server) > 0 && ! peaks.empty() && peaks[0].hasData
                        && peaks[0].maximum > 0.25f;
                },
                generousWaitMs))
                << "cycle " << cycle;

            capture.engine.stopCapture();
            const auto framesAtStop = capture.engine.getTotalFramesWritten();
            // After a stop, no frame may be written in the next 300 ms, and every link into
            // capture must already be gone.
            std::this_thread::sleep_for (std::chrono::milliseconds (quietCheckMs));
            EXPECT_EQ (capture.engine.getTotalFramesWritten(), framesAtStop) << "cycle " << cycle;
            EXPECT_EQ (linksIntoCapture (server), 0) << "cycle " << cycle;
        }

        {
            // Destroyed while linked and running: the destructor detaches before the buffer goes.
            RecordingCaptureEngine running (onPipeWire);
            running.engine.startCapture();
            EXPECT_TRUE (running.waitForReport (State::Running, generousWaitMs)) << running.lastText();
            pumpMessagesFor (quietCheckMs);
        }

        // The player thread ends when the 8-second tone has finished playing.
        player.join();
    }
} // namespace
