/*
 * Implements the client side of the instance channel and the byte formats both sides share. `send`
 * connects to the socket in the private folder, retrying until the connect deadline, writes the
 * encoded request, shuts its write side so the peer's `readAll` sees end of file, then reads until
 * the peer closes and decodes the three-field reply. Requests and replies are NUL-ended fields;
 * `decodeRequest` and `decodeReply` check sizes, counts and UTF-8 before building any string.
 * `readAll` and `writeAll` pair `poll` with non-blocking calls, so one deadline bounds a whole
 * transfer.
 */
#include "app/InstanceChannel.h"

#include "tools/PrivateFolder.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace
{
    constexpr int connectRetryMs = 50;
    // The reply's fields, in order: exit status, standard output text, standard error text.
    constexpr int replyFieldCount = 3;
    // Three digits cover the largest status, 255. Limiting the length first also keeps
    // `getIntValue` away from very long digit strings.
    constexpr int maximumStatusDigits = 3;
    // Size of the stack buffer each `recv` fills.
    constexpr size_t chunkBytes = 4096;

    // Makes one connection attempt and returns the connected descriptor, which the caller then
    // owns, or -1 on any failure.
    int connectOnce (const juce::File& socketFile)
    {
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const auto path = socketFile.getFullPathName().toStdString();

        // `sun_path` must hold the path and its terminating NUL. A path that does not fit is
        // refused rather than cut short, because a shortened path would name a different socket.
        if (path.size() >= sizeof (address.sun_path))
            return -1;

        // Copies `size() + 1` bytes so the terminator is included.
        std::memcpy (address.sun_path, path.c_str(), path.size() + 1);
        const int socket = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);

        if (socket < 0)
            return -1;

        // A failed connect closes the descriptor so that retries do not leak one each.
        if (::connect (socket, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) != 0)
        {
            ::close (socket);
            return -1;
        }

        return socket;
    }

    // The deadline is checked only after an attempt, so even a zero timeout gets one try. Returns
    // the descriptor, or -1 once the deadline has passed.
    int connectWithRetries (const juce::File& socketFile, ChannelDeadline deadline)
    {
        for (;;)
        {
            if (const int socket = connectOnce (socketFile); socket >= 0)
                return socket;

            if (deadline.hasPassed())
                return -1;

            std::this_thread::sleep_for (
                std::chrono::milliseconds (deadline.remainingMs (ChannelDeadline::Clock::now(), connectRetryMs)));
        }
    }

    /** Waits until the socket is ready for `events`; false at the deadline or on an error. */
    bool waitFor (int socket, short events, ChannelDeadline deadline)
    {
        // After a signal (EINTR) or a timeout (`ready == 0`), the loop goes around again. The
        // remaining time is taken afresh on each round, so the wait never runs past the deadline.
        for (;;)
        {
            if (deadline.hasPassed())
                return false;

            pollfd waitFor { socket, events, 0 };
            // `poll` also reports POLLERR and POLLHUP without being asked, so a broken socket
            // returns true here. The caller's `recv` or `send` then reports the error.
            const int ready = ::poll (&waitFor, 1, deadline.remainingMs());

            if (ready < 0 && errno == EINTR)
                continue;

            if (ready < 0)
                return false;

            if (ready > 0)
                return true;
        }
    }

    /** The length of the well-formed UTF-8 sequence starting at `bytes`, 0 when it is not one. */
    size_t utf8SequenceLength (const unsigned char* bytes, size_t available)
    {
        const unsigned char lead = bytes[0];

        if (lead < 0x80)
            return 1;

        size_t length = 0;
        // Certain lead bytes narrow this range. For E0 the second byte must be at least A0, else
        // the sequence is an overlong form of a code point below U+0800; F0 needs at least 90 for
        // the same reason.
        unsigned char low = 0x80, high = 0xbf; // the allowed range of the second byte

        // C0 and C1 are left out because they could only start overlong two-byte forms.
        if (lead >= 0xc2 && lead <= 0xdf)
            length = 2;
        else if (lead == 0xe0)
            length = 3, low = 0xa0;
        else if (lead == 0xed)
            length = 3, high = 0x9f; // no surrogates
        else if (lead >= 0xe1 && lead <= 0xef)
            length = 3;
        else if (lead == 0xf0)
            length = 4, low = 0x90;
        else if (lead >= 0xf1 && lead <= 0xf3)
            length = 4;
        else if (lead == 0xf4)
            length = 4, high = 0x8f; // nothing past U+10FFFF
        else
            return 0;

        // `available` is tested first, so a sequence cut off at the end of the buffer returns 0
        // before any byte past it is read.
        if (available < length || bytes[1] < low || bytes[1] > high)
            return 0;

        // Every later byte must be a continuation byte in the range 80 to BF.
        for (size_t i = 2; i < length; ++i)
            if (bytes[i] < 0x80 || bytes[i] > 0xbf)
                return 0;

        return length;
    }

    juce::Result refuse (const juce::String& reason) { return juce::Result::fail (reason); }
} // namespace

juce::File InstanceChannel::folder() { return PrivateFolder::location (folderName); }

juce::Result InstanceChannel::preparePrivateFolder (const juce::File& folder)
{
    return PrivateFolder::prepare (folder);
}

std::optional<InstanceChannel::Reply> InstanceChannel::send (const juce::StringArray& arguments, int connectTimeoutMs,
                                                             int replyTimeoutMs)
{
    return send (encodeRequest (arguments), connectTimeoutMs, replyTimeoutMs);
}

// Returns nothing in these cases: the folder is missing, no connection is made before the
// deadline, the write or read fails, or the reply is malformed.
std::optional<InstanceChannel::Reply> InstanceChannel::send (const juce::MemoryBlock& request, int connectTimeoutMs,
                                                             int replyTimeoutMs)
{
    const auto channelFolder = folder();

    if (! channelFolder.isDirectory())
        return std::nullopt;

    const int socket =
        connectWithRetries (channelFolder.getChildFile (socketFileName), ChannelDeadline::afterMs (connectTimeoutMs));

    if (socket < 0)
        return std::nullopt;

    std::optional<Reply> reply;
    juce::MemoryBlock answer;
    const auto deadline = ChannelDeadline::afterMs (replyTimeoutMs);

    // The server reads until end of file, so SHUT_WR marks the request as complete. One reply
    // deadline covers both the write and the read.
    if (writeAll (socket, request, deadline) && ::shutdown (socket, SHUT_WR) == 0
        && readAll (socket, answer, maximumReplyBytes, deadline))
        reply = decodeReply (answer);

    ::close (socket);
    return reply;
}

juce::MemoryBlock InstanceChannel::encodeRequest (const juce::StringArray& arguments)
{
    std::vector<std::string> bytes;

    for (const auto& argument : arguments)
        bytes.push_back (argument.toStdString());

    return encodeRequest (bytes);
}

// Appends each argument's bytes, then a NUL. For example, {"a", "bc"} gives "a\0bc\0" (5 bytes),
// and an empty list gives an empty block. A NUL inside an argument would split it in two when
// decoded.
juce::MemoryBlock InstanceChannel::encodeRequest (const std::vector<std::string>& arguments)
{
    juce::MemoryBlock bytes;

    for (const auto& argument : arguments)
    {
        bytes.append (argument.data(), argument.size());
        // Appends the string literal's terminating NUL.
        bytes.append ("", 1);
    }

    return bytes;
}

// Decodes into a local array and moves it into `arguments` only on success, so a failed request
// leaves `arguments` empty.
juce::Result InstanceChannel::decodeRequest (const juce::MemoryBlock& bytes, juce::StringArray& arguments)
{
    arguments.clear();
    const auto* data = static_cast<const char*> (bytes.getData());
    const size_t size = bytes.getSize();

    if (size > static_cast<size_t> (maximumRequestBytes))
        return refuse ("The request is larger than " + juce::String (maximumRequestBytes) + " bytes.");

    // A request with no bytes passes this check and decodes to zero arguments.
    if (size > 0 && data[size - 1] != '\0')
        return refuse ("The request is cut short: its last argument is not ended.");

    juce::StringArray decoded;
    size_t start = 0;

    for (size_t i = 0; i < size; ++i)
    {
        if (data[i] != '\0')
            continue;

        // Arguments are counted from 1 in messages, matching "Argument 2 is not valid UTF-8."
        const auto number = juce::String (decoded.size() + 1);
        const size_t length = i - start;

        // The count is tested before the argument is added, so the 65th argument is the one
        // refused.
        if (decoded.size() == maximumArguments)
            return refuse ("The request has more than " + juce::String (maximumArguments) + " arguments.");

        if (length > static_cast<size_t> (maximumArgumentBytes))
            return refuse ("Argument " + number + " is longer than " + juce::String (maximumArgumentBytes) + " bytes.");

        if (! isValidUtf8 (data + start, length))
            return refuse ("Argument " + number + " is not valid UTF-8.");

        // The cast to int cannot overflow, because `length` is at most `maximumArgumentBytes`
        // here.
        decoded.add (juce::String::fromUTF8 (data + start, static_cast<int> (length)));
        start = i + 1;
    }

    arguments = std::move (decoded);
    return juce::Result::ok();
}

juce::MemoryBlock InstanceChannel::encodeReply (const Reply& reply)
{
    juce::MemoryBlock bytes;

    // The exit status is sent as decimal text; each field is converted to UTF-8 and ended by a
    // NUL.
    for (const auto& field : { juce::String (reply.exitStatus), reply.output, reply.error })
    {
        const auto utf8 = field.toStdString();
        bytes.append (utf8.data(), utf8.size());
        bytes.append ("", 1);
    }

    return bytes;
}

std::optional<InstanceChannel::Reply> InstanceChannel::decodeReply (const juce::MemoryBlock& bytes)
{
    const auto* data = static_cast<const char*> (bytes.getData());
    const size_t size = bytes.getSize();
    std::vector<juce::String> fields;
    size_t start = 0;

    for (size_t i = 0; i < size; ++i)
    {
        if (data[i] != '\0')
            continue;

        // A fourth field, or any field that is not valid UTF-8, rejects the whole reply.
        if (fields.size() == replyFieldCount || ! isValidUtf8 (data + start, i - start))
            return std::nullopt;

        fields.push_back (juce::String::fromUTF8 (data + start, static_cast<int> (i - start)));
        start = i + 1;
    }

    // `start != size` means bytes follow the last NUL. An empty reply gives zero fields, so it is
    // rejected too.
    if (start != size || fields.size() != replyFieldCount)
        return std::nullopt;

    const auto& status = fields[0];

    // Only 1 to 3 digits with a value of at most 255 pass. For example, "256" and "-1" fail, while
    // "007" gives 7.
    if (status.isEmpty() || status.length() > maximumStatusDigits || ! status.containsOnly ("0123456789")
        || status.getIntValue() > maximumExitStatus)
        return std::nullopt;

    return Reply { status.getIntValue(), fields[1], fields[2] };
}

// Walks the buffer one sequence at a time; an empty buffer counts as valid.
bool InstanceChannel::isValidUtf8 (const char* bytes, size_t size)
{
    const auto* unsignedBytes = reinterpret_cast<const unsigned char*> (bytes);

    for (size_t i = 0; i < size;)
    {
        const auto length = utf8SequenceLength (unsignedBytes + i, size - i);

        if (length == 0)
            return false;

        i += length;
    }

    return true;
}

// `into` is not cleared, so the limit counts any bytes it already holds.
bool InstanceChannel::readAll (int socket, juce::MemoryBlock& into, int maximumBytes, ChannelDeadline deadline)
{
    char chunk[chunkBytes];

    for (;;)
    {
        if (! waitFor (socket, POLLIN, deadline))
            return false;

        // MSG_DONTWAIT means a readiness report with nothing to read gives EAGAIN and another
        // wait, instead of blocking past the deadline.
        const auto count = ::recv (socket, chunk, sizeof (chunk), MSG_DONTWAIT);

        if (count < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
            continue;

        if (count < 0)
            return false;

        // Zero bytes means the peer shut its side down, which is the normal end of a message.
        if (count == 0)
            return true;

        // A chunk that would pass the limit fails the read rather than being cut. For example,
        // with a limit of 65536, 65000 bytes held and 1000 more arriving, this returns false.
        if (into.getSize() + static_cast<size_t> (count) > static_cast<size_t> (maximumBytes))
            return false;

        into.append (chunk, static_cast<size_t> (count));
    }
}

bool InstanceChannel::writeAll (int socket, const juce::MemoryBlock& bytes, ChannelDeadline deadline)
{
    const auto* data = static_cast<const char*> (bytes.getData());
    size_t written = 0;

    while (written < bytes.getSize())
    {
        if (! waitFor (socket, POLLOUT, deadline))
            return false;

        // MSG_NOSIGNAL makes a closed peer show up as an error (EPIPE) rather than a SIGPIPE. An
        // empty block returns true at once, without polling.
        const auto count = ::send (socket, data + written, bytes.getSize() - written, MSG_NOSIGNAL | MSG_DONTWAIT);

        if (count < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
            continue;

        // A count of 0 is also treated as failure, which keeps the loop from spinning without
        // progress.
        if (count <= 0)
            return false;

        written += static_cast<size_t> (count);
    }

    return true;
}
