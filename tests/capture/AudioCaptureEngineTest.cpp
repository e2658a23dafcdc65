/*
 * Tests AudioCaptureEngine's start and stop rules, pausing, the delivery of state reports and
 * format logging, using a stub Implementation whose start only reports Starting. The engine builds
 * its implementation through the factory lambda passed to its constructor. The fixture keeps a raw
 * pointer to the stub, so tests can announce Running or Failed themselves, and it counts start and
 * stop calls through references to its own fields. States are stored as soon as setState runs but
 * reach the callback later on the message thread, so tests pump messages before reading reports.
 */
#include "capture/AudioCaptureEngine.h"
#include "support/MessagePump.h"
#include "support/StderrCapture.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{
    using State = AudioCaptureEngine::State;

    /** A platform part whose start only announces Starting; counts its calls. */
    class StubCapture final : public AudioCaptureEngine::Implementation
    {
    public:
        // The counters are references to fixture fields, so they stay readable after
        // engine.reset() has destroyed the stub.
        StubCapture (AudioCaptureEngine& engine, int& startsSeen, int& stopsSeen)
            : Implementation (engine), starts (startsSeen), stops (stopsSeen)
        {
        }

        void start() override
        {
            ++starts;
            setState (State::Starting, AudioCaptureEngine::textFor (State::Starting));
        }

        void stop() override { ++stops; }

        // Lets a test call setState from outside the class and from any thread, as the platform
        // side would.
        void announce (State s, const juce::String& text) { setState (s, text); }

    private:
        int& starts;
        int& stops;
    };

    struct EngineFixture : ::testing::Test
    {
        int starts = 0;
        int stops = 0;
        // Non-owning: the engine owns the stub, so this pointer is valid only until the engine is
        // reset.
        StubCapture* stub = nullptr;
        std::unique_ptr<AudioCaptureEngine> engine;
        std::vector<std::pair<State, juce::String>> reports;

        void SetUp() override
        {
            engine = std::make_unique<AudioCaptureEngine> (
                [this] (AudioCaptureEngine& e)
                {
                    auto created = std::make_unique<StubCapture> (e, starts, stops);
                    stub = created.get();
                    return created;
                });
            // Collects each reported state and text in the order the message thread delivers them.
            engine->setStateChangedCallback ([this] (State s, const juce::String& text)
                                             { reports.emplace_back (s, text); });
        }

        void feed (int frames, float value = 0.25f)
        {
            // Both channel pointers share one buffer, giving two identical channels of frames
            // samples at value.
            std::vector<float> samples ((size_t) frames, value);
            const float* channels[] = { samples.data(), samples.data() };
            engine->receiveAudio (channels, 2, frames);
        }
    };
} // namespace

TEST_F (EngineFixture, NewEngineIsIdle)
{
    EXPECT_EQ (engine->getState(), State::Stopped);
    EXPECT_FALSE (engine->hasReceivedAudio());
    EXPECT_FALSE (engine->isPaused());
    EXPECT_EQ (engine->getTotalFramesWritten(), 0);
    EXPECT_EQ (engine->getCapacityFrames(), 2'880'000);
    EXPECT_EQ (starts, 0);
}

TEST_F (EngineFixture, StartOnlyFromStoppedOrFailed)
{
    engine->startCapture();
    engine->startCapture(); // sees Starting: ignored
    EXPECT_EQ (starts, 1);

    stub->announce (State::Running, AudioCaptureEngine::textFor (State::Running));
    engine->startCapture();
    EXPECT_EQ (starts, 1);

    // Failed is one of the states start accepts, so this second start reaches the stub and starts
    // becomes 2.
    stub->announce (State::Failed, "PulseAudioConnect failed without an error code.");
    engine->startCapture();
    EXPECT_EQ (starts, 2);

    // The four reports arrive asynchronously, so the test waits for all of them before comparing.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return reports.size() == 4; }));
    const std::vector<std::pair<State, juce::String>> expected = {
        { State::Starting, "Opening system audio input" },
        { State::Running, "Capturing system audio" },
        { State::Failed, "PulseAudioConnect failed without an error code." },
        { State::Starting, "Opening system audio input" },
    };
    EXPECT_EQ (reports, expected);
}

TEST_F (EngineFixture, StopWithoutStreamStillReportsStopped)
{
    // Stopping when nothing was started still calls the implementation's stop once and reports
    // Stopped.
    engine->stopCapture();
    EXPECT_EQ (stops, 1);
    EXPECT_EQ (engine->getState(), State::Stopped);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! reports.empty(); }));
    EXPECT_EQ (reports.front(), std::make_pair (State::Stopped, juce::String ("Capture stopped")));
}

TEST_F (EngineFixture, DestructorStopsWithoutPostingAState)
{
    // Destruction stops the implementation but posts no state, so no callback runs for an engine
    // that is gone.
    engine.reset();
    EXPECT_EQ (stops, 1);
    pumpMessagesFor (50);
    EXPECT_TRUE (reports.empty());
}

TEST_F (EngineFixture, PauseDropsAudioWithoutLeavingAGap)
{
    // Worked through: 100 frames of 0.25 are written, the 500 paused frames are dropped and not
    // counted, and the 50 frames of -0.5 follow at once. Frame 99 is 0.25, frame 100 is -0.5, and
    // the total is 150.
    feed (100);
    engine->setPaused (true);
    feed (500, 0.9f);
    EXPECT_EQ (engine->getTotalFramesWritten(), 100);

    engine->setPaused (false);
    feed (50, -0.5f);
    EXPECT_EQ (engine->getTotalFramesWritten(), 150);

    // The range 99 to 101 holds two frames, so the end frame is excluded.
    const auto audio = engine->getAudioRange (99, 101);
    ASSERT_EQ (audio.getNumSamples(), 2);
    EXPECT_FLOAT_EQ (audio.getSample (0, 0), 0.25f);
    EXPECT_FLOAT_EQ (audio.getSample (0, 1), -0.5f);
}

TEST_F (EngineFixture, PausedFromTheStartReceivesNothing)
{
    // While paused nothing counts as received, so hasReceivedAudio only turns true with the first
    // frame after unpausing.
    engine->setPaused (true);
    feed (100);
    EXPECT_FALSE (engine->hasReceivedAudio());
    EXPECT_EQ (engine->getTotalFramesWritten(), 0);
    engine->setPaused (false);
    feed (1);
    EXPECT_TRUE (engine->hasReceivedAudio());
}

TEST_F (EngineFixture, StateFromAnotherThreadArrivesOnTheMessageThread)
{
    bool onMessageThread = false;
    engine->setStateChangedCallback (
        [&] (State s, const juce::String& text)
        {
            onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
            reports.emplace_back (s, text);
        });

    // The state is set on a plain std::thread; it is readable at once, but the callback must still
    // run on the message thread.
    std::thread other (
        [this]
        { stub->announce (State::Failed, "PulseAudioRecordStream failed [PulseAudio 6]: Connection terminated"); });
    other.join();
    EXPECT_EQ (engine->getState(), State::Failed); // stored at once

    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! reports.empty(); }));
    EXPECT_TRUE (onMessageThread);
    EXPECT_EQ (reports.front().second, "PulseAudioRecordStream failed [PulseAudio 6]: Connection terminated");
}

TEST_F (EngineFixture, CallbackInstalledLaterMissesEarlierChanges)
{
    // Changes made while no callback is set are not queued for a callback set later.
    engine->setStateChangedCallback ({});
    stub->announce (State::Running, "Capturing system audio");
    engine->setStateChangedCallback ([this] (State s, const juce::String& t) { reports.emplace_back (s, t); });
    pumpMessagesFor (50);
    EXPECT_TRUE (reports.empty());
    EXPECT_EQ (engine->getState(), State::Running);
}

TEST_F (EngineFixture, CaptureFormatIsLoggedOnlyWhenItChanges)
{
    struct Step
    {
        double rate;
        int bits;
        bool isFloat;
        const char* expectedLine;
    };
    // Only a change in the logged format prints a line: a rate of 48000.4 after 48000 prints
    // nothing, while a new rate, bit depth or float flag each print one.
    const Step steps[] = {
        { 48000.0, 32, true, "Sondrel capture format: 48000 Hz, 32-bit float PCM\n" },
        { 48000.0, 32, true, "" },
        { 48000.4, 32, true, "" },
        { 44100.0, 32, true, "Sondrel capture format: 44100 Hz, 32-bit float PCM\n" },
        { 44100.0, 16, false, "Sondrel capture format: 44100 Hz, 16-bit integer PCM\n" },
        { 44100.0, 16, true, "Sondrel capture format: 44100 Hz, 16-bit float PCM\n" },
    };

    for (const auto& step : steps)
    {
        // A new capture per step holds only the output of that one call.
        StderrCapture capture;
        engine->reportCaptureFormat (step.rate, step.bits, step.isFloat);
        EXPECT_EQ (capture.text(), step.expectedLine) << step.rate << " " << step.bits;
    }
}
