#include "app/InstanceServer.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <future>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{
    constexpr int acceptPollMs = 200;
    constexpr int answerPollMs = 100;
    constexpr int listenBacklog = 4;
    constexpr mode_t lockFileMode = 0600;

    // The lock taken by acquire(), handed to the server the application creates later.
    int acquiredLockDescriptor = -1;

    const char* const notAnsweredText = "Orvelle did not answer in time.";
    const char* const shuttingDownText = "Orvelle is closing.";
} // namespace

InstanceServer::Acquired InstanceServer::acquire()
{
    const auto folder = InstanceChannel::folder();

    if (! InstanceChannel::preparePrivateFolder (folder))
        return Acquired::unavailable;

    const auto lockPath = folder.getChildFile (InstanceChannel::lockFileName).getFullPathName().toStdString();
    const int descriptor = ::open (lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, lockFileMode);

    if (descriptor < 0)
        return Acquired::unavailable;

    if (::flock (descriptor, LOCK_EX | LOCK_NB) != 0)
    {
        const bool held = errno == EWOULDBLOCK;
        ::close (descriptor);
        return held ? Acquired::anotherRunning : Acquired::unavailable;
    }

    if (acquiredLockDescriptor >= 0)
        ::close (acquiredLockDescriptor);

    acquiredLockDescriptor = descriptor;
    return Acquired::primary;
}

std::unique_ptr<InstanceServer> InstanceServer::createForAcquiredLock (RequestHandler handler)
{
    if (acquiredLockDescriptor < 0)
        return {};

    const int descriptor = std::exchange (acquiredLockDescriptor, -1);
    return std::unique_ptr<InstanceServer> (new InstanceServer (descriptor, std::move (handler)));
}

InstanceServer::InstanceServer (int lockDescriptorToOwn, RequestHandler requestHandler)
    : juce::Thread ("Instance channel"), lockDescriptor (lockDescriptorToOwn),
      socketFile (InstanceChannel::folder().getChildFile (InstanceChannel::socketFileName)),
      handler (std::move (requestHandler))
{
}

InstanceServer::~InstanceServer()
{
    stopThread (acceptPollMs * 10);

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
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const auto path = socketFile.getFullPathName().toStdString();

    if (path.size() >= sizeof (address.sun_path))
        return false;

    std::memcpy (address.sun_path, path.c_str(), path.size() + 1);

    // Holding the lock means any socket left here belongs to an instance that is gone.
    ::unlink (path.c_str());
    listeningSocket = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);

    if (listeningSocket < 0)
        return false;

    if (::bind (listeningSocket, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) != 0
        || ::listen (listeningSocket, listenBacklog) != 0)
    {
        ::close (listeningSocket);
        listeningSocket = -1;
        return false;
    }

    return startThread();
}

void InstanceServer::run()
{
    while (! threadShouldExit())
    {
        pollfd waitFor { listeningSocket, POLLIN, 0 };

        if (::poll (&waitFor, 1, acceptPollMs) <= 0)
            continue;

        const int connection = ::accept4 (listeningSocket, nullptr, nullptr, SOCK_CLOEXEC);

        if (connection < 0)
            continue;

        serve (connection);
        ::close (connection);
    }
}

void InstanceServer::serve (int connection)
{
    if (! peerIsThisUser (connection))
        return;

    juce::MemoryBlock request;

    if (! InstanceChannel::readAll (connection, request, InstanceChannel::maximumRequestBytes, requestTimeoutMs))
        return;

    InstanceChannel::writeAll (
        connection, InstanceChannel::encodeReply (askMessageThread (InstanceChannel::decodeRequest (request))));
}

bool InstanceServer::peerIsThisUser (int connection) const
{
    ucred credentials {};
    socklen_t length = sizeof (credentials);

    return ::getsockopt (connection, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0
        && credentials.uid == getuid();
}

InstanceChannel::Reply InstanceServer::askMessageThread (const juce::StringArray& arguments)
{
    struct Answer
    {
        std::promise<InstanceChannel::Reply> promise;
        std::atomic<bool> given { false };
    };

    auto answer = std::make_shared<Answer>();
    auto future = answer->promise.get_future();
    auto respond = [answer] (InstanceChannel::Reply reply)
    {
        if (! answer->given.exchange (true))
            answer->promise.set_value (std::move (reply));
    };

    auto requestHandler = handler;
    const bool posted =
        juce::MessageManager::callAsync ([requestHandler, arguments, respond] { requestHandler (arguments, respond); });

    if (! posted)
        return { 1, {}, shuttingDownText };

    for (int waited = 0; waited < handlerTimeoutMs; waited += answerPollMs)
    {
        if (future.wait_for (std::chrono::milliseconds (answerPollMs)) == std::future_status::ready)
            return future.get();

        if (threadShouldExit())
            return { 1, {}, shuttingDownText };
    }

    return { 1, {}, notAnsweredText };
}
