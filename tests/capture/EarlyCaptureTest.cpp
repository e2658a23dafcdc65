/*
 * Tests EarlyCapture, which starts capture before its owner exists and keeps the engine's state
 * reports until someone listens. A scripted platform part stands in for real capture: each start
 * counts itself and reports Starting, then Failed, and the tests can announce further states. The
 * fixture builds EarlyCapture objects around that part and records what a callback receives. The
 * tests check three things. A late owner gets the latest state at once and every later report.
 * Reports still queued when a callback is set arrive in order. startOnce starts capture once per
 * EarlyCapture, even after a failure and a move.
 */
#include "capture/EarlyCapture.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    using State = AudioCaptureEngine::State;
    using Report = std::pair<State, juce::String>;

    /** A platform part that reports what it is told to and counts its starts. */
    class ScriptedCapture final : public AudioCaptureEngine::Implementation
    {
    public:
        // `starts` refers to the fixture's counter, so starts made through any part created by
        // make() are added up in one place.
        ScriptedCapture (AudioCaptureEngine& engine, int& startsSeen) : Implementation (engine), starts (startsSeen) {}

        // Both reports are made inside start() itself, so capture has already failed when
        // startOnce returns.
        void start() override
        {
            ++starts;
            setState (State::Starting, AudioCaptureEngine::textFor (State::Starting));
            setState (State::Failed, "PulseAudioConnect failed [PulseAudio 6]: Connection refused");
        }

        void stop() override {}

        void announce (State s, const juce::String& text) { setState (s, text); }

    private:
        int& starts;
    };

    struct EarlyCaptureFixture : ::testing::Test
    {
        int starts = 0;
        ScriptedCapture* part = nullptr;
        std::vector<Report> reports;

        // The factory keeps a raw pointer to the part it hands over; the engine owns the part, and
        // the tests use the pointer only while that engine lives.
        EarlyCapture make()
        {
            return EarlyCapture (
                [this] (AudioCaptureEngine& engine)
                {
                    auto created = std::make_unique<ScriptedCapture> (engine, starts);
                    part = created.get();
                    return created;
                });
        }

        AudioCaptureEngine::StateChangedCallback recorder()
        {
            return [this] (State s, const juce::String& text) { reports.emplace_back (s, text); };
        }
    };
} // namespace

TEST_F (EarlyCaptureFixture, AnOwnerThatComesLateStillLearnsTheStateAndHearsEveryLaterReport)
{
    auto capture = make();
    capture.startOnce();
    pumpMessagesFor (50); // the reports arrive while nobody listens

    // Moved on to its owner: the engine stays where it is.
    auto* const engine = &capture.getEngine();
    EarlyCapture owned (std::move (capture));
    EXPECT_EQ (&owned.getEngine(), engine);

    owned.setStateChangedCallback (recorder());
    // Only one report arrives, and it is the latest one, Failed: the earlier Starting is not
    // replayed to a late callback.
    ASSERT_EQ (reports.size(), 1u); // the latest report, at once
    EXPECT_EQ (reports[0], Report (State::Failed, "PulseAudioConnect failed [PulseAudio 6]: Connection refused"));

    part->announce (State::Starting, "Opening system audio input");
    part->announce (State::Running, "Capturing system audio");
    // Later announcements go through the message queue, so the test pumps until both of them have
    // arrived.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return reports.size() == 3; }));
    EXPECT_EQ (reports[2], Report (State::Running, "Capturing system audio"));

    // A report is delivered once: a new callback gets nothing old.
    std::vector<Report> second;
    owned.setStateChangedCallback ([&] (State s, const juce::String& text) { second.emplace_back (s, text); });
    pumpMessagesFor (50);
    // Replacing the callback does not replay the current state a second time; only new reports
    // would reach the new one.
    EXPECT_TRUE (second.empty());
}

TEST_F (EarlyCaptureFixture, ReportsStillQueuedWhenTheOwnerListensArriveInOrder)
{
    auto capture = make();
    capture.startOnce(); // Starting and Failed are queued, not yet delivered
    // The callback is set while Starting and Failed are still queued, so they reach it in full and
    // in order, instead of being folded into the latest state.
    capture.setStateChangedCallback (recorder());
    part->announce (State::Running, "Capturing system audio");

    ASSERT_TRUE (pumpMessagesUntil ([&] { return reports.size() == 3; }));
    EXPECT_EQ (reports[0].first, State::Starting);
    EXPECT_EQ (reports[1].first, State::Failed);
    EXPECT_EQ (reports[2].first, State::Running);
}

TEST_F (EarlyCaptureFixture, StartsOnlyOnceEvenAfterAFailedStart)
{
    auto capture = make();
    capture.startOnce();
    // The scripted start reports synchronously, so the engine's state is already Failed here.
    EXPECT_EQ (capture.getEngine().getState(), State::Failed);

    EarlyCapture owned (std::move (capture));
    owned.startOnce(); // the owner's own start-up step: capture was started already
    // The moved-to object keeps the started flag, so its own startOnce does not start again, even
    // though the first start failed.
    EXPECT_EQ (starts, 1);

    // A new EarlyCapture has its own flag, so its first startOnce starts its own part and the
    // shared counter reaches 2.
    EarlyCapture fresh = make();
    fresh.startOnce();
    EXPECT_EQ (starts, 2);
}
