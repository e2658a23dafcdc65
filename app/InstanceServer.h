#pragma once

#include "app/InstanceChannel.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

/**
    The running instance's side of the instance channel: holds the user's instance lock for
    the life of the process and answers second starts on the channel's socket.

    `acquire` runs once at process start; the server for the lock is created and starts
    listening at once, before the application and its window exist, so that a second
    start is never left without an answer. Requests wait until the application sets its
    handler (`setHandler`) and are then answered.

    The listening thread accepts connections; each client is served on a thread of its
    own with its own deadlines, so a slow or stuck client holds up no other. Only peers of
    this user are served (their credentials are checked); a request is checked
    (InstanceChannel::decodeRequest) before any of it is used, and a bad one is answered
    with the reason and exit status 2.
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
    static constexpr int replyWriteTimeoutMs = 2000;
    static constexpr int handlerTimeoutMs = 75000; // a --save-mark waits up to a minute for its audio
    static constexpr int maximumClients = 32;
    static constexpr int refusedRequestStatus = 2;

    /** Takes the user's instance lock (without waiting). When unavailable, `reason` says
        why. Any thread; file I/O. */
    static Acquired acquire (juce::String& reason);
    static Acquired acquire();

    /** The server for the lock taken by `acquire` (null when none was taken). Any thread,
        before the server is shared. */
    static std::unique_ptr<InstanceServer> createForAcquiredLock();

    /** Stops listening, answers the requests still waiting, removes the socket and releases
        the lock. Waits for the listening and client threads. */
    ~InstanceServer() override;

    /** Starts listening; false when the socket cannot be set up (`reason` says why). The
        thread that created the server. */
    bool start (juce::String& reason);
    bool start();

    /** Sets the function that answers requests and hands it the requests that have been
        waiting for one; an empty function makes new requests wait again. Message thread;
        locks briefly. */
    void setHandler (RequestHandler handler);

    /** How many requests wait for a handler now. Any thread; locks briefly. */
    int waitingRequests() const;

private:
    struct Client;
    struct Dispatch;

    explicit InstanceServer (int lockDescriptor);

    void run() override;
    /** Wakes the listening thread (to see the stop). Any thread; no allocation. */
    void wakeListener();
    void acceptClient (int connection);
    void joinFinishedClients (bool all);
    void serve (int connection);
    bool peerIsThisUser (int connection) const;
    InstanceChannel::Reply askHandler (const juce::StringArray& arguments);

    int lockDescriptor = -1;
    int listeningSocket = -1;
    int wakeDescriptor = -1;
    juce::File socketFile;
    std::shared_ptr<Dispatch> dispatch;
    std::atomic<bool> stopping { false };
    std::mutex clientsLock;
    std::list<Client> clients;

    JUCE_DECLARE_NON_COPYABLE (InstanceServer)
};
