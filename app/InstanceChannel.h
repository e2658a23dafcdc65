#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/**
    How a second start of the program talks to the one already running for this user.

    The running instance holds an exclusive lock on "instance.lock" and listens on the
    Unix socket "instance.sock", both in a folder private to the user: "Orvelle" inside
    $XDG_RUNTIME_DIR when that is set, otherwise "Orvelle-<uid>" inside the system
    temporary folder. The folder must be a real folder owned by the user with no group or
    other permission bits; the program creates it with mode 0700 and refuses any other.

    A request is the second start's arguments, each ended by a NUL byte; the writer then
    shuts its side down. A reply is three lines: the exit status the second start should
    end with, a line for its standard output and one for its standard error; the instance
    then closes the socket.

    Everything here is plain POSIX I/O on the calling thread; it allocates and may block
    for at most the time-outs given.
*/
class InstanceChannel
{
public:
    struct Reply
    {
        int exitStatus = 0;
        juce::String output; // printed on standard output by the second start, when not empty
        juce::String error;  // printed on standard error by the second start, when not empty
    };

    static constexpr const char* lockFileName = "instance.lock";
    static constexpr const char* socketFileName = "instance.sock";
    static constexpr int maximumRequestBytes = 64 * 1024;
    static constexpr int maximumReplyBytes = 64 * 1024;

    /** The private folder's path (it may not exist yet). */
    static juce::File folder();

    /** Creates the folder (mode 0700) when missing. True when it then is a real folder
        owned by this user with no group or other permissions. */
    static bool preparePrivateFolder (const juce::File& folder);

    /** Sends the arguments to the running instance and waits for its reply. Retries the
        connection for up to `connectTimeoutMs` (the instance may still be starting), then
        waits up to `replyTimeoutMs` for the reply. Nothing when no instance answers. */
    static std::optional<Reply> send (const juce::StringArray& arguments, int connectTimeoutMs, int replyTimeoutMs);

    static juce::MemoryBlock encodeRequest (const juce::StringArray& arguments);
    static juce::StringArray decodeRequest (const juce::MemoryBlock& bytes);
    static juce::MemoryBlock encodeReply (const Reply& reply);
    static std::optional<Reply> decodeReply (const juce::MemoryBlock& bytes);

    /** Reads until the peer shuts its side down, at most `maximumBytes`; false on a time-out,
        an error or too much data. */
    static bool readAll (int socket, juce::MemoryBlock& into, int maximumBytes, int timeoutMs);
    /** Writes every byte; false on an error. */
    static bool writeAll (int socket, const juce::MemoryBlock& bytes);

    InstanceChannel() = delete;
};
