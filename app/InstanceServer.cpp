/*
 * Implements the running instance's side of the channel. `acquire` takes an exclusive `flock` on
 * the lock file in the private folder. `createForAcquiredLock` hands that descriptor to a new
 * server, and `start` binds the socket and starts the listening thread. `run` accepts connections
 * and gives each its own client thread; that thread checks the peer's user, reads and decodes the
 * request, then blocks in `askHandler` while the request goes to the message thread and is
 * answered through a `RespondFunction`. `Dispatch` is shared so posted messages outlive the
 * server, and requests that arrive before `setHandler` wait in it.
 */
#include "app/InstanceServer.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <future>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <system_error>
#include <unistd.h>

namespace
{
    // Without a wake-up descriptor, the listening thread looks for the stop this often.
    constexpr int acceptPollMs = 200;
    // How often `askHandler` wakes from waiting on the answer to check `stopping`.
    constexpr int answerPollMs = 100;
    // Bounds the busy reply written on the listening thread, so a client that does not read cannot
    // hold up accepting.
    constexpr int busyReplyTimeoutMs = 200;
    constexpr int listenBacklog = 16;
    // 2000 ms: the listening thread's longest sleep (200 ms, without the wake-up descriptor) ten
    // times over.
    constexpr int stopTimeoutMs = acceptPollMs * 10;
    constexpr mode_t lockFileMode = 0600;
    constexpr int failedStatus = 1;

    // The lock taken by acquire(), handed to the server made for it.
    int acquiredLockDescriptor = -1;

    // These texts become the second start's standard error.
    const char* const notAnsweredText = "Orvelle did not answer in time.";
    const char* const shuttingDownText = "Orvelle is closing.";
    const char* const busyText = "Orvelle is busy answering other requests; try again.";
    const char* const refusedPrefix = "Orvelle refused the request: ";

    // Reads `errno`, so it must be called straight after the call that failed.
    juce::String describeErrno (const juce::String& what)
    {
        return what + ": " + juce::String (std::strerror (errno)) + ".";
    }
} // namespace

// A connection being served; the connection is closed by whoever joins the thread, so
// that the descriptor stays this client's until then.
struct InstanceServer::Client
{
    int connection = -1;
    std::thread thread;
    // Set by the client's thread when `serve` returns; read by the listening thread when joining.
    std::atomic<bool> finished { false };
};

// What client threads and posted messages share with the server: the handler and the
// requests waiting for one. Shared, so that a message posted before the server went still
// finds it.
struct InstanceServer::Dispatch
{
    struct Waiting
    {
        juce::StringArray arguments;
        RespondFunction respond;
    };

    std::mutex lock;
    RequestHandler handler;
    std::vector<Waiting> waiting;
    // Set only by the destructor. After that, no request is kept and every new one is answered as
    // shutting down.
    bool closed = false;

    /** Hands the request to the handler when one is set, else keeps it for later; answers
        at once once the server is closed. Message thread; locks briefly. */
    void handOrKeep (const juce::StringArray& arguments, const RespondFunction& respond)
    {
        // The handler is copied under the lock and called outside it, so a handler that answers at
        // once or calls `setHandler` does not deadlock on `lock`.
        RequestHandler current;
        {
            std::lock_guard<std::mutex> guard (lock);

            // With no handler yet, the request is kept; `setHandler` will hand it over later.
            if (! closed && ! handler)
            {
                waiting.push_back ({ arguments, respond });
                return;
            }

            current = handler;
        }

        if (current)
            current (arguments, respond);
        else
            respond ({ failedStatus, {}, shuttingDownText });
    }
};

int InstanceServer::waitingRequests() const
{
    std::lock_guard<std::mutex> guard (dispatch->lock);
    return static_cast<int> (dispatch->waiting.size());
}

InstanceServer::Acquired InstanceServer::acquire()
{
    juce::String reason;
    return acquire (reason);
}

// Returns `primary` with the lock held, `anotherRunning` when another process holds it, or
// `unavailable` with `reason` filled.
InstanceServer::Acquired InstanceServer::acquire (juce::String& reason)
{
    const auto folder = InstanceChannel::folder();

    if (const auto prepared = InstanceChannel::preparePrivateFolder (folder); prepared.failed())
    {
        reason = prepared.getErrorMessage();
        return Acquired::unavailable;
    }

    const auto lockFile = folder.getChildFile (InstanceChannel::lockFileName);
    // O_NOFOLLOW refuses a symbolic link put in place of the lock file; the file is created with
    // mode 0600.
    const int descriptor =
        ::open (lockFile.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, lockFileMode);

    if (descriptor < 0)
    {
        reason = describeErrno ("Cannot open the lock file " + lockFile.getFullPathName());
        return Acquired::unavailable;
    }

    // LOCK_NB makes `flock` fail at once with EWOULDBLOCK when another process holds the lock,
    // instead of waiting for it.
    if (::flock (descriptor, LOCK_EX | LOCK_NB) != 0)
    {
        // `errno` is read before `close`, which may change it.
        const bool held = errno == EWOULDBLOCK;

        if (! held)
            reason = describeErrno ("Cannot lock " + lockFile.getFullPathName());

        ::close (descriptor);
        return held ? Acquired::anotherRunning : Acquired::unavailable;
    }

    if (acquiredLockDescriptor >= 0)
        ::close (acquiredLockDescriptor);

    acquiredLockDescriptor = descriptor;
    return Acquired::primary;
}

std::unique_ptr<InstanceServer> InstanceServer::createForAcquiredLock()
{
    if (acquiredLockDescriptor < 0)
        return {};

    // `exchange` leaves -1 behind, so only one server can be made per acquired lock.
    const int descriptor = std::exchange (acquiredLockDescriptor, -1);
    return std::unique_ptr<InstanceServer> (new InstanceServer (descriptor));
}

// Binds nothing; `start` must be called to listen.
InstanceServer::InstanceServer (int lockDescriptorToOwn)
    : juce::Thread ("Instance channel"), lockDescriptor (lockDescriptorToOwn),
      socketFile (InstanceChannel::folder().getChildFile (InstanceChannel::socketFileName)),
      dispatch (std::make_shared<Dispatch>())
{
}

// The order matters. `dispatch` is closed first so no request waits any longer. `stopping`
// releases client threads blocked in `askHandler`, and the wake lets `run`'s `poll` return.
// Clients are joined before the wake descriptor is closed, because finishing clients write to it.
// The lock is released last: until then no new instance can take it and bind its own socket, so
// this `unlink` cannot remove that socket.
InstanceServer::~InstanceServer()
{
    std::vector<Dispatch::Waiting> unanswered;
    {
        std::lock_guard<std::mutex> guard (dispatch->lock);
        dispatch->closed = true;
        dispatch->handler = nullptr;
        unanswered.swap (dispatch->waiting);
    }

    for (auto& request : unanswered)
        request.respond ({ failedStatus, {}, shuttingDownText });

    stopping = true;
    signalThreadShouldExit();
    wakeListener();
    stopThread (stopTimeoutMs);
    joinFinishedClients (true);

    if (wakeDescriptor >= 0)
        ::close (wakeDescriptor);

    if (listeningSocket >= 0)
    {
        ::close (listeningSocket);
        ::unlink (socketFile.getFullPathName().toRawUTF8());
    }

    if (lockDescriptor >= 0)
        ::close (lockDescriptor);
}

bool InstanceServer::start()
{
    juce::String reason;
    return start (reason);
}

bool InstanceServer::start (juce::String& reason)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const auto path = socketFile.getFullPathName().toStdString();

    // The path and its terminator must fit in `sun_path`; an over-long path is refused rather than
    // cut short.
    if (path.size() >= sizeof (address.sun_path))
    {
        reason = "The socket path " + socketFile.getFullPathName() + " is longer than a Unix socket allows.";
        return false;
    }

    std::memcpy (address.sun_path, path.c_str(), path.size() + 1);

    // Holding the lock means any socket left here belongs to an instance that is gone.
    ::unlink (path.c_str());
    listeningSocket = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);

    if (listeningSocket < 0)
    {
        reason = describeErrno ("Cannot make a socket");
        return false;
    }

    if (::bind (listeningSocket, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) != 0
        || ::listen (listeningSocket, listenBacklog) != 0)
    {
        reason = describeErrno ("Cannot listen on " + socketFile.getFullPathName());
        ::close (listeningSocket);
        listeningSocket = -1;
        return false;
    }

    // The listening thread sleeps until a client or the stop comes (a failure here only
    // makes it look for the stop on a timer).
    wakeDescriptor = ::eventfd (0, EFD_CLOEXEC | EFD_NONBLOCK);

    // The bound socket stays open here; the destructor closes and unlinks it.
    if (! startThread())
    {
        reason = "Cannot start the instance channel's thread.";
        return false;
    }

    return true;
}

// Ignored once the server is closed. A non-empty handler receives the waiting requests in order of
// arrival, on the calling thread and outside the lock. An empty handler makes new requests wait
// again.
void InstanceServer::setHandler (RequestHandler newHandler)
{
    std::vector<Dispatch::Waiting> ready;
    {
        std::lock_guard<std::mutex> guard (dispatch->lock);

        if (dispatch->closed)
            return;

        dispatch->handler = newHandler;

        if (newHandler)
            ready.swap (dispatch->waiting);
    }

    for (auto& request : ready)
        newHandler (request.arguments, request.respond);
}

void InstanceServer::run()
{
    while (! threadShouldExit())
    {
        // Each client wakes the listener when it ends, so finished threads are joined promptly.
        joinFinishedClients (false);
        pollfd waitFor[] { { listeningSocket, POLLIN, 0 }, { wakeDescriptor, POLLIN, 0 } };
        const bool canBeWoken = wakeDescriptor >= 0;

        // With the eventfd, `poll` sleeps until a connection or a wake arrives; without it, it
        // wakes every 200 ms to check `threadShouldExit`. A timeout or an interrupted wait just
        // starts the next round.
        if (::poll (waitFor, canBeWoken ? 2 : 1, canBeWoken ? -1 : acceptPollMs) <= 0)
            continue;

        if (canBeWoken && (waitFor[1].revents & POLLIN) != 0)
        {
            std::uint64_t wakes = 0; // read back to zero, or poll would answer at once again
            [[maybe_unused]] const auto read = ::read (wakeDescriptor, &wakes, sizeof (wakes));
        }

        if ((waitFor[0].revents & POLLIN) == 0)
            continue;

        // A failed `accept4` is ignored and the loop carries on.
        const int connection = ::accept4 (listeningSocket, nullptr, nullptr, SOCK_CLOEXEC);

        if (connection >= 0)
            acceptClient (connection);
    }
}

void InstanceServer::wakeListener()
{
    if (wakeDescriptor < 0)
        return;

    const std::uint64_t one = 1;
    // Adds 1 to the eventfd counter, which makes its descriptor readable; the result is ignored.
    [[maybe_unused]] const auto written = ::write (wakeDescriptor, &one, sizeof (one));
}

// Runs on the listening thread.
void InstanceServer::acceptClient (int connection)
{
    std::lock_guard<std::mutex> guard (clientsLock);

    if (static_cast<int> (clients.size()) < maximumClients)
    {
        // `clients` is a list, so this element keeps its address while others are added or
        // removed; the thread's reference to it stays valid until the join.
        auto& client = clients.emplace_back();
        client.connection = connection;

        try
        {
            client.thread = std::thread (
                [this, connection, &client]
                {
                    serve (connection);
                    client.finished = true;
                    wakeListener(); // to be joined
                });
            return;
        }
        catch (const std::system_error&)
        {
            // A thread that cannot be started falls through to the busy reply.
            clients.pop_back();
        }
    }

    // Answers busy without reading the request, either when `maximumClients` threads are already
    // serving or when no thread could be started.
    InstanceChannel::writeAll (connection, InstanceChannel::encodeReply ({ failedStatus, {}, busyText }),
                               ChannelDeadline::afterMs (busyReplyTimeoutMs));
    ::close (connection);
}

// Finished clients, or every client when `all` is set, are spliced out under the lock and joined
// after it is released. Each connection is closed only after its join, so its descriptor number is
// not reused while the thread still uses it.
void InstanceServer::joinFinishedClients (bool all)
{
    std::list<Client> done;
    {
        std::lock_guard<std::mutex> guard (clientsLock);

        for (auto it = clients.begin(); it != clients.end();)
        {
            const auto next = std::next (it);

            // A client still sending or reading is woken at once, not at its deadline.
            if (all && ! it->finished)
                ::shutdown (it->connection, SHUT_RDWR);

            if (all || it->finished)
                done.splice (done.end(), clients, it);

            it = next;
        }
    }

    for (auto& client : done)
    {
        if (client.thread.joinable())
            client.thread.join();

        ::close (client.connection);
    }
}

// When the peer is another user, or the request is not read in time, the connection is closed with
// no reply; the second start then decodes an empty reply and gets nothing.
void InstanceServer::serve (int connection)
{
    if (! peerIsThisUser (connection))
        return;

    juce::MemoryBlock request;

    if (! InstanceChannel::readAll (connection, request, InstanceChannel::maximumRequestBytes,
                                    ChannelDeadline::afterMs (requestTimeoutMs)))
        return;

    juce::StringArray arguments;
    const auto decoded = InstanceChannel::decodeRequest (request, arguments);
    const auto reply = decoded.failed()
        ? InstanceChannel::Reply { refusedRequestStatus, {}, refusedPrefix + decoded.getErrorMessage() }
        : askHandler (arguments);

    InstanceChannel::writeAll (connection, InstanceChannel::encodeReply (reply),
                               ChannelDeadline::afterMs (replyWriteTimeoutMs));
}

bool InstanceServer::peerIsThisUser (int connection) const
{
    ucred credentials {};
    socklen_t length = sizeof (credentials);

    // SO_PEERCRED gives the connecting process's credentials; only the same user ID is served.
    return ::getsockopt (connection, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0
        && credentials.uid == getuid();
}

InstanceChannel::Reply InstanceServer::askHandler (const juce::StringArray& arguments)
{
    // `given` makes a second call to `respond` a no-op, so `set_value` is never called twice.
    struct Answer
    {
        std::promise<InstanceChannel::Reply> promise;
        std::atomic<bool> given { false };
    };

    auto answer = std::make_shared<Answer>();
    auto future = answer->promise.get_future();
    // `respond` keeps `Answer` alive, so it may still be called after a timeout has returned; its
    // reply is then dropped.
    RespondFunction respond = [answer] (InstanceChannel::Reply reply)
    {
        if (! answer->given.exchange (true))
            answer->promise.set_value (std::move (reply));
    };

    bool handlerSet = false;
    {
        std::lock_guard<std::mutex> guard (dispatch->lock);

        if (dispatch->closed)
            return { failedStatus, {}, shuttingDownText };

        handlerSet = static_cast<bool> (dispatch->handler);

        // With no handler set, the request is only queued; `setHandler` delivers it later.
        if (! handlerSet)
            dispatch->waiting.push_back ({ arguments, respond });
    }

    if (handlerSet)
    {
        auto shared = dispatch;

        // `handOrKeep` checks again on the message thread, because the handler may have been
        // cleared or the server closed since. `callAsync` returning false means the message could
        // not be posted.
        if (! juce::MessageManager::callAsync ([shared, arguments, respond]
                                               { shared->handOrKeep (arguments, respond); }))
            return { failedStatus, {}, shuttingDownText };
    }

    // The wait is limited to `handlerTimeoutMs` in total and is broken into 100 ms waits so that
    // `stopping` is noticed.
    const auto deadline = ChannelDeadline::afterMs (handlerTimeoutMs);

    while (! deadline.hasPassed())
    {
        if (future.wait_for (std::chrono::milliseconds (answerPollMs)) == std::future_status::ready)
            return future.get();

        if (stopping)
            return { failedStatus, {}, shuttingDownText };
    }

    return { failedStatus, {}, notAnsweredText };
}
