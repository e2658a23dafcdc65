#include "app/InstanceChannel.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{
    constexpr const char* runtimeFolderName = "Orvelle";
    constexpr const char* temporaryFolderPrefix = "Orvelle-";
    constexpr mode_t privateFolderMode = 0700;
    constexpr mode_t groupAndOtherBits = 0077;
    constexpr int connectRetryMs = 50;
    constexpr int replyLineCount = 3;

    juce::File runtimeFolder()
    {
        const auto runtime = juce::SystemStats::getEnvironmentVariable ("XDG_RUNTIME_DIR", {});

        if (juce::File::isAbsolutePath (runtime))
            return juce::File (runtime).getChildFile (runtimeFolderName);

        return juce::File::getSpecialLocation (juce::File::tempDirectory)
            .getChildFile (temporaryFolderPrefix + juce::String (static_cast<int> (getuid())));
    }

    int connectOnce (const juce::File& socketFile)
    {
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const auto path = socketFile.getFullPathName().toStdString();

        if (path.size() >= sizeof (address.sun_path))
            return -1;

        std::memcpy (address.sun_path, path.c_str(), path.size() + 1);
        const int socket = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);

        if (socket < 0)
            return -1;

        if (::connect (socket, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) != 0)
        {
            ::close (socket);
            return -1;
        }

        return socket;
    }

    int connectWithRetries (const juce::File& socketFile, int timeoutMs)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMs);

        for (;;)
        {
            if (const int socket = connectOnce (socketFile); socket >= 0)
                return socket;

            if (juce::Time::getMillisecondCounter() >= deadline)
                return -1;

            juce::Thread::sleep (connectRetryMs);
        }
    }
} // namespace

juce::File InstanceChannel::folder() { return runtimeFolder(); }

bool InstanceChannel::preparePrivateFolder (const juce::File& folder)
{
    const auto path = folder.getFullPathName().toStdString();

    if (::mkdir (path.c_str(), privateFolderMode) != 0 && errno != EEXIST)
        return false;

    struct stat info
    {
    };

    if (::lstat (path.c_str(), &info) != 0)
        return false;

    return S_ISDIR (info.st_mode) && info.st_uid == getuid() && (info.st_mode & groupAndOtherBits) == 0;
}

std::optional<InstanceChannel::Reply> InstanceChannel::send (const juce::StringArray& arguments, int connectTimeoutMs,
                                                             int replyTimeoutMs)
{
    const auto channelFolder = folder();

    if (! channelFolder.isDirectory())
        return std::nullopt;

    const int socket = connectWithRetries (channelFolder.getChildFile (socketFileName), connectTimeoutMs);

    if (socket < 0)
        return std::nullopt;

    std::optional<Reply> reply;
    juce::MemoryBlock answer;

    if (writeAll (socket, encodeRequest (arguments)) && ::shutdown (socket, SHUT_WR) == 0
        && readAll (socket, answer, maximumReplyBytes, replyTimeoutMs))
        reply = decodeReply (answer);

    ::close (socket);
    return reply;
}

juce::MemoryBlock InstanceChannel::encodeRequest (const juce::StringArray& arguments)
{
    juce::MemoryBlock bytes;

    for (const auto& argument : arguments)
    {
        const auto utf8 = argument.toStdString();
        bytes.append (utf8.data(), utf8.size());
        bytes.append ("", 1);
    }

    return bytes;
}

juce::StringArray InstanceChannel::decodeRequest (const juce::MemoryBlock& bytes)
{
    juce::StringArray arguments;
    const auto* data = static_cast<const char*> (bytes.getData());
    size_t start = 0;

    for (size_t i = 0; i < bytes.getSize(); ++i)
    {
        if (data[i] == '\0')
        {
            arguments.add (juce::String::fromUTF8 (data + start, static_cast<int> (i - start)));
            start = i + 1;
        }
    }

    return arguments;
}

juce::MemoryBlock InstanceChannel::encodeReply (const Reply& reply)
{
    const auto text = juce::String (reply.exitStatus) + "\n" + reply.output.replaceCharacter ('\n', ' ') + "\n"
        + reply.error.replaceCharacter ('\n', ' ');
    const auto utf8 = text.toStdString();
    return juce::MemoryBlock (utf8.data(), utf8.size());
}

std::optional<InstanceChannel::Reply> InstanceChannel::decodeReply (const juce::MemoryBlock& bytes)
{
    const auto text =
        juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()), static_cast<int> (bytes.getSize()));
    juce::StringArray lines;
    lines.addTokens (text, "\n", {});

    if (lines.size() != replyLineCount || lines[0].isEmpty() || ! lines[0].containsOnly ("0123456789"))
        return std::nullopt;

    return Reply { lines[0].getIntValue(), lines[1], lines[2] };
}

bool InstanceChannel::readAll (int socket, juce::MemoryBlock& into, int maximumBytes, int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMs);
    char chunk[4096];

    for (;;)
    {
        const auto now = juce::Time::getMillisecondCounter();

        if (now >= deadline)
            return false;

        pollfd waitFor { socket, POLLIN, 0 };
        const int ready = ::poll (&waitFor, 1, static_cast<int> (deadline - now));

        if (ready < 0 && errno == EINTR)
            continue;

        if (ready <= 0)
            return false;

        const auto count = ::read (socket, chunk, sizeof (chunk));

        if (count < 0 && errno == EINTR)
            continue;

        if (count < 0)
            return false;

        if (count == 0)
            return true;

        if (static_cast<int> (into.getSize()) + static_cast<int> (count) > maximumBytes)
            return false;

        into.append (chunk, static_cast<size_t> (count));
    }
}

bool InstanceChannel::writeAll (int socket, const juce::MemoryBlock& bytes)
{
    const auto* data = static_cast<const char*> (bytes.getData());
    size_t written = 0;

    while (written < bytes.getSize())
    {
        const auto count = ::send (socket, data + written, bytes.getSize() - written, MSG_NOSIGNAL);

        if (count < 0 && errno == EINTR)
            continue;

        if (count <= 0)
            return false;

        written += static_cast<size_t> (count);
    }

    return true;
}
