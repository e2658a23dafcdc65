// The owner of the program's background jobs: completions come on the message thread
// exactly once, finishing waits for the jobs and then asks them to stop, and a job that
// will not stop is left behind without its completion and without touching its owner.

#include "tools/BackgroundWork.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace
{
    constexpr int patientMs = 10000;

    /** What the completions and abandoned handlers of a test saw. */
    struct Tally
    {
        int completions = 0;
        int offMessageThread = 0;
        int abandoned = 0;
    };

    BackgroundWork::Completion countOn (std::shared_ptr<Tally> tally)
    {
        return [tally]
        {
            ++tally->completions;
            if (! juce::MessageManager::existsAndIsCurrentThread())
                ++tally->offMessageThread;
        };
    }

    /** A job that waits until it is released (or asked to stop, when it listens). */
    struct Latch
    {
        std::atomic<bool> released { false };
        std::atomic<bool> started { false };
        std::atomic<bool> ended { false };
    };

    BackgroundWork::Job waitFor (std::shared_ptr<Latch> latch, std::shared_ptr<Tally> tally, bool listensToStop)
    {
        return [latch, tally, listensToStop] (const std::atomic<bool>& stop) -> BackgroundWork::Completion
        {
            latch->started = true;
            while (! latch->released && ! (listensToStop && stop))
                std::this_thread::sleep_for (std::chrono::milliseconds (5));
            latch->ended = true;
            return countOn (tally);
        };
    }
} // namespace

TEST (BackgroundWork, EveryCompletionRunsOnceOnTheMessageThreadAfterItsJob)
{
    // More jobs than workers: the later ones wait for a free worker.
    BackgroundWork work (2);
    auto tally = std::make_shared<Tally>();
    auto jobsRun = std::make_shared<std::atomic<int>> (0);
    constexpr int jobs = 7;

    for (int i = 0; i < jobs; ++i)
        ASSERT_TRUE (work.post (
            [jobsRun, tally] (const std::atomic<bool>&)
            {
                ++*jobsRun;
                return countOn (tally);
            }));

    ASSERT_TRUE (pumpMessagesUntil ([&] { return tally->completions == jobs; }, patientMs));
    pumpMessagesFor (100);
    EXPECT_EQ (jobsRun->load(), jobs);
    EXPECT_EQ (tally->completions, jobs);
    EXPECT_EQ (tally->offMessageThread, 0);
    EXPECT_EQ (work.activeJobs(), 0);
}

TEST (BackgroundWork, FinishingWaitsForTheJobsAndRunsTheirCompletionsItself)
{
    struct Case
    {
        const char* name;
        int finishWaitMs;
        bool listensToStop;
        bool releasedByTest; // released while finish() waits, before its first wait is over
    };

    const Case cases[] = {
        { "a job that ends in time", patientMs, false, true },
        { "a job that ends when asked to stop", 50, true, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto tally = std::make_shared<Tally>();
        auto latch = std::make_shared<Latch>();
        BackgroundWork work;
        ASSERT_TRUE (work.post (waitFor (latch, tally, c.listensToStop), [tally] { ++tally->abandoned; }));

        std::thread releaser;
        if (c.releasedByTest)
            releaser = std::thread (
                [latch]
                {
                    std::this_thread::sleep_for (std::chrono::milliseconds (200));
                    latch->released = true;
                });

        // No message is pumped: finish() itself runs the completion, on this thread.
        EXPECT_TRUE (work.finish (c.finishWaitMs));
        if (releaser.joinable())
            releaser.join();

        EXPECT_TRUE (latch->ended);
        EXPECT_EQ (tally->completions, 1);
        EXPECT_EQ (tally->abandoned, 0);
        EXPECT_EQ (tally->offMessageThread, 0);

        // The message the worker posted finds its completion already run.
        pumpMessagesFor (100);
        EXPECT_EQ (tally->completions, 1);

        // And the owner takes jobs again.
        auto again = std::make_shared<Tally>();
        ASSERT_TRUE (work.post ([again] (const std::atomic<bool>&) { return countOn (again); }));
        EXPECT_TRUE (pumpMessagesUntil ([&] { return again->completions == 1; }, patientMs));
    }
}

TEST (BackgroundWork, AJobThatWillNotStopIsLeftBehindWithoutItsCompletion)
{
    auto tally = std::make_shared<Tally>();
    auto stuck = std::make_shared<Latch>();
    auto queued = std::make_shared<Latch>();
    auto queuedTally = std::make_shared<Tally>();

    {
        BackgroundWork work (1);
        ASSERT_TRUE (work.post (waitFor (stuck, tally, false), [tally] { ++tally->abandoned; }));
        // Behind it on the one worker: never started, given up with it.
        ASSERT_TRUE (work.post (waitFor (queued, queuedTally, false), [queuedTally] { ++queuedTally->abandoned; }));
        ASSERT_TRUE (pumpMessagesUntil ([&] { return stuck->started.load(); }, patientMs));

        const auto before = std::chrono::steady_clock::now();
        EXPECT_FALSE (work.finish (50));
        const auto waited = std::chrono::steady_clock::now() - before;
        EXPECT_LT (waited, std::chrono::milliseconds (patientMs)) << "finishing is bounded";

        EXPECT_EQ (tally->abandoned, 1);
        EXPECT_EQ (queuedTally->abandoned, 1);
        EXPECT_FALSE (queued->started);
    } // the owner goes while its worker is still busy

    stuck->released = true;
    ASSERT_TRUE (pumpMessagesUntil ([&] { return stuck->ended.load(); }, patientMs));
    pumpMessagesFor (200);
    EXPECT_EQ (tally->completions, 0) << "a job left behind never completes";
    EXPECT_EQ (tally->abandoned, 1);
    EXPECT_FALSE (queued->started);
}
