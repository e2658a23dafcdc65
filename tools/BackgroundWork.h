#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

/**
    The one owner of the program's background work: exports, normalisation, drag files and
    skin art are jobs run on its worker threads (started when needed, up to a fixed number)
    instead of on threads nobody waits for.

    A job runs on a worker and may return a completion, which runs afterwards on the message
    thread (posted with juce::MessageManager::callAsync). Every completion runs exactly once:
    one the message loop can no longer deliver (the program is quitting) is run by finish().

    finish() is how the owner quits: it stops taking jobs, waits a bounded time for the jobs
    queued and running, then asks those still there to stop (a job sees that through the flag
    it is given) and waits a short grace. A job still running after that (a disk that does not
    answer) is left behind on its thread: its completion never runs, its `abandoned` handler
    runs instead (it cleans up what the job left, such as a half-written file, and tells its
    requester) and nothing of this object is touched by that thread again. Jobs must own what
    they work on (copies, shared pointers), never borrow from the objects that post them.

    The application's instance is shared(); the application finishes it at shutdown. Tests
    make their own. After finish() the object takes jobs again (new workers start as needed).
*/
class BackgroundWork
{
public:
    /** Runs on the message thread after its job, unless it was left behind. */
    using Completion = std::function<void()>;
    /** Runs on a worker. `stopRequested` turns true when the owner quits and wants the job
        to end early (an export then gives up and removes its unfinished file). */
    using Job = std::function<Completion (const std::atomic<bool>& stopRequested)>;
    /** Runs on the thread that calls finish() for a job that was left behind (or never started). */
    using Abandoned = std::function<void()>;

    static constexpr int defaultWorkers = 3;
    /** How long finish() waits for the jobs to end by themselves, and then once they were
        asked to stop. */
    static constexpr int defaultFinishMs = 3000;
    static constexpr int stopGraceMs = 1000;

    explicit BackgroundWork (int maximumWorkers = defaultWorkers);

    /** finish (defaultFinishMs). */
    ~BackgroundWork();

    /** The application's instance. Any thread. */
    static BackgroundWork& shared();

    /** Queues a job (and starts a worker when none is free and fewer than the maximum run).
        False when it was not queued: finish() is under way, or no worker thread could be
        started and none runs. Any thread; allocates and locks. */
    bool post (Job job, Abandoned abandoned = {});

    /** Waits for every job posted so far (at most `waitMs`, then `stopGraceMs` after asking
        them to stop), runs the completions the message loop did not deliver, and the
        abandoned handlers of the jobs left behind. True when no job was left behind. Call
        on the message thread (or the thread that owns the completions); blocks; locks. */
    bool finish (int waitMs = defaultFinishMs);

    /** Jobs queued or running. Any thread; locks. */
    int activeJobs() const;

    BackgroundWork (const BackgroundWork&) = delete;
    BackgroundWork& operator= (const BackgroundWork&) = delete;

private:
    struct Record;
    struct State;

    static void runWorker (std::shared_ptr<State> state, std::uint64_t generation);
    static void deliver (const std::shared_ptr<State>& state, const std::shared_ptr<Record>& record);
    static void runCompletion (const std::shared_ptr<State>& state, const std::shared_ptr<Record>& record);

    std::shared_ptr<State> state;
};
