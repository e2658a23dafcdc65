#pragma once

#include "app/InstanceChannel.h"

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

/**
    The running instance's side of the instance channel: holds the user's instance lock for
    the life of the process and answers second starts on the channel's socket.

    `acquire` runs once at process start, before the application object exists; the
    listening thread serves one connection at a time, accepts only peers of this user
    (their credentials are checked), and hands each request to the message thread.
*/
class InstanceServer : private juce::Thread
{
public:
    /** Called on the message thread with a second start's arguments; `respond` may be
        called later, from any thread, exactly once. */
    using RespondFunction = std::function<void (InstanceChannel::Reply)>;
    using RequestHandler = std::function<void (const juce::StringArray& arguments, RespondFunction respond)>;

    enum class Acquired
    {
        primary,        // this process is the one instance: serve
        anotherRunning, // another process holds the lock: hand over to it
        unavailable     // no private folder or lock: run without the channel
    };

    static constexpr int requestTimeoutMs = 2000;
    static constexpr int handlerTimeoutMs = 60000;

    /** Takes the user's instance lock (without waiting). Any thread; file I/O. */
    static Acquired acquire();

    /** The server for the lock taken by `acquire` (null when none was taken). Message thread. */
    static std::unique_ptr<InstanceServer> createForAcquiredLock (RequestHandler handler);

    /** Stops listening, removes the socket and releases the lock. Message thread; waits
        for the listening thread. */
    ~InstanceServer() override;

    /** Starts listening; false when the socket cannot be set up. Message thread. */
    bool start();

private:
    InstanceServer (int lockDescriptor, RequestHandler handler);

    void run() override;
    void serve (int connection);
    bool peerIsThisUser (int connection) const;
    InstanceChannel::Reply askMessageThread (const juce::StringArray& arguments);

    int lockDescriptor = -1;
    int listeningSocket = -1;
    juce::File socketFile;
    RequestHandler handler;

    JUCE_DECLARE_NON_COPYABLE (InstanceServer)
};
