/*
 * Runs posted jobs on a small pool of worker threads that all share one State with the owner.
 * post() wraps each job in a Record and queues it, starting a thread when no idle worker can take
 * it. A worker moves the record from the queue to the running list, runs the job without the lock,
 * then posts its completion to the message thread. finish() refuses new jobs, waits, raises the
 * stop flags, abandons what still runs and bumps the generation so every old worker leaves. The
 * settled flag lets exactly one of the completion paths or the abandoned handler run per record.
 */
#include "tools/BackgroundWork.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

/** One posted job, from its queueing until its completion or abandoned handler has run. */
struct BackgroundWork::Record
{
    Job job;
    Abandoned abandoned;
    Completion completion;
    std::atomic<bool> stop { false };
    std::atomic<bool> settled { false }; // the completion or the abandoned handler was taken
    bool leftBehind = false;             // under the state's mutex
};

/** Everything the workers share with the owner; a worker left behind keeps it alive. */
struct BackgroundWork::State
{
    std::mutex mutex;
    std::condition_variable workAvailable;
    std::condition_variable jobEnded;
    std::deque<std::shared_ptr<Record>> queue;
    // Jobs a worker has taken; finish() waits for this list and the queue to empty.
    std::vector<std::shared_ptr<Record>> running;
    std::vector<std::shared_ptr<Record>> undelivered; // completions waiting for the message thread
    std::vector<std::thread> workers;
    int maximumWorkers = 1;
    int liveWorkers = 0;
    // Workers waiting on workAvailable; post() compares this with the queue length to decide
    // whether a new thread is needed.
    int idleWorkers = 0;
    std::uint64_t generation = 0; // workers of an older generation leave
    bool finishing = false;

    void remove (std::vector<std::shared_ptr<Record>>& list, const std::shared_ptr<Record>& record)
    {
        // Removing a record that is not in the list does nothing, which happens when finish() has
        // already cleared the running list.
        list.erase (std::remove (list.begin(), list.end(), record), list.end());
    }
};

namespace
{
    // Swapping the threads out lets finish() join or detach them after unlocking, and leaves the
    // list empty for the workers started later.
    std::vector<std::thread> takeWorkers (std::vector<std::thread>& workers)
    {
        std::vector<std::thread> taken;
        taken.swap (workers);
        return taken;
    }
} // namespace

BackgroundWork::BackgroundWork (int maximumWorkers) : state (std::make_shared<State>())
{
    // A maximum of zero or less still allows one worker.
    state->maximumWorkers = std::max (1, maximumWorkers);
}

// A worker left behind holds its own shared_ptr to the state, so the state outlives this object.
BackgroundWork::~BackgroundWork() { finish (defaultFinishMs); }

BackgroundWork& BackgroundWork::shared()
{
    static BackgroundWork work;
    return work;
}

bool BackgroundWork::post (Job job, Abandoned abandoned)
{
    // An empty job is refused before anything is allocated.
    if (! job)
        return false;

    auto record = std::make_shared<Record>();
    record->job = std::move (job);
    record->abandoned = std::move (abandoned);

    const std::lock_guard<std::mutex> lock (state->mutex);
    // While finish() runs, a new job is refused, since it would be neither waited for nor
    // abandoned.
    if (state->finishing)
        return false;

    // The queue length is taken before this job joins it: with 1 idle worker and 1 queued job, 1
    // <= 1 starts another thread; with 2 idle and 1 queued, the spare idle worker takes it.
    if (state->idleWorkers <= (int) state->queue.size() && state->liveWorkers < state->maximumWorkers)
    {
        try
        {
            state->workers.emplace_back (runWorker, state, state->generation);
            ++state->liveWorkers;
        }
        catch (const std::system_error&)
        {
            // A thread that fails to start still leaves the job queued when some worker is alive,
            // since that worker will reach it.
            if (state->liveWorkers == 0)
                return false; // nothing would ever run it
        }
    }

    state->queue.push_back (std::move (record));
    state->workAvailable.notify_one();
    return true;
}

void BackgroundWork::runWorker (std::shared_ptr<State> state, std::uint64_t generation)
{
    // The worker holds the lock except while a job runs or a completion is posted.
    std::unique_lock<std::mutex> lock (state->mutex);

    for (;;)
    {
        // Counting itself idle before waiting is what lets post() see this worker as free.
        ++state->idleWorkers;
        state->workAvailable.wait (lock, [&] { return ! state->queue.empty() || state->generation != generation; });
        --state->idleWorkers;

        if (state->generation != generation)
            break;

        // Listing the record as running before unlocking lets finish() wait for it and set its
        // stop flag.
        auto record = std::move (state->queue.front());
        state->queue.pop_front();
        state->running.push_back (record);
        lock.unlock();

        auto completion = record->job (record->stop);
        record->job = nullptr; // what the job owned goes here, on the worker

        lock.lock();
        // For a record finish() left behind this finds nothing, since the running list was already
        // cleared.
        state->remove (state->running, record);
        const bool deliverable = completion && ! record->leftBehind;
        if (deliverable)
        {
            record->completion = std::move (completion);
            // The record waits in undelivered until runCompletion takes it, so finish() can run
            // completions the message loop never delivered.
            state->undelivered.push_back (record);
        }
        // Wakes finish(), which waits for the queue and the running list to be empty.
        state->jobEnded.notify_all();

        if (deliverable)
        {
            lock.unlock();
            // The mutex is released before calling into the message manager.
            deliver (state, record);
            lock.lock();
        }
        else if (completion)
        {
            lock.unlock();
            completion = nullptr; // a job left behind: its captures go without the lock held
            lock.lock();
        }
    }

    // The loop leaves with the lock held, so this count changes under the mutex.
    --state->liveWorkers;
}

void BackgroundWork::deliver (const std::shared_ptr<State>& state, const std::shared_ptr<Record>& record)
{
    // When the message loop is gone or quitting the message is not posted: finish() runs it.
    juce::MessageManager::callAsync ([state, record] { runCompletion (state, record); });
}

void BackgroundWork::runCompletion (const std::shared_ptr<State>& state, const std::shared_ptr<Record>& record)
{
    // A record can reach here twice, from the message loop and from finish(); only the first call
    // runs the completion.
    if (record->settled.exchange (true))
        return;

    {
        const std::lock_guard<std::mutex> lock (state->mutex);
        state->remove (state->undelivered, record);
    }

    // Moving the completion out drops its captures when this call returns, on the thread running
    // it.
    auto completion = std::move (record->completion);
    completion();
}

bool BackgroundWork::finish (int waitMs)
{
    std::unique_lock<std::mutex> lock (state->mutex);
    state->finishing = true;

    const auto allEnded = [this] { return state->queue.empty() && state->running.empty(); };
    // Waits up to waitMs; the predicate is checked under the mutex each time a job ends.
    bool ended = state->jobEnded.wait_for (lock, std::chrono::milliseconds (waitMs), allEnded);
    std::vector<std::shared_ptr<Record>> leftBehind;

    if (! ended)
    {
        // Queued jobs get the flag too, so a worker that takes one during the grace starts it
        // already asked to stop.
        for (const auto& record : state->queue)
            record->stop = true;
        for (const auto& record : state->running)
            record->stop = true;

        // With the defaults, jobs are left behind only after 3000 ms and then 1000 ms more.
        ended = state->jobEnded.wait_for (lock, std::chrono::milliseconds (stopGraceMs), allEnded);
    }

    if (! ended)
    {
        // Queued jobs that never started are abandoned together with the running ones.
        leftBehind.assign (state->queue.begin(), state->queue.end());
        leftBehind.insert (leftBehind.end(), state->running.begin(), state->running.end());
        state->queue.clear();
        state->running.clear(); // no longer waited for, nor counted
        for (const auto& record : leftBehind)
            record->leftBehind = true;
    }

    // Every waiting worker wakes, sees a different generation and leaves; workers started
    // afterwards carry the new value.
    ++state->generation;
    state->workAvailable.notify_all();
    auto workers = takeWorkers (state->workers);
    // When all jobs ended, each finished record is already here, because a worker moves it from
    // running to undelivered in one locked step.
    const auto undelivered = state->undelivered;
    lock.unlock();

    for (auto& worker : workers)
    {
        // A worker busy with a job left behind is never waited for; the others leave at once.
        if (ended)
            worker.join();
        else
            worker.detach();
    }

    // Completions the message loop already ran are skipped by the settled flag.
    for (const auto& record : undelivered)
        runCompletion (state, record);

    for (const auto& record : leftBehind)
        if (! record->settled.exchange (true) && record->abandoned)
            record->abandoned();

    lock.lock();
    // The object takes jobs again from here on.
    state->finishing = false;
    return ended;
}

int BackgroundWork::activeJobs() const
{
    const std::lock_guard<std::mutex> lock (state->mutex);
    // Completions still waiting for the message thread are not counted.
    return (int) (state->queue.size() + state->running.size());
}
