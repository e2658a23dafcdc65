#pragma once

#include "app/ChannelDeadline.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <string>
#include <vector>

/**
    How a second start of the program talks to the one already running for this user.

    The running instance holds an exclusive lock on "instance.lock" and listens on the
    Unix socket "instance.sock", both in the user's private folder "Orvelle"
    (PrivateFolder: in $XDG_RUNTIME_DIR, else in the user's cache folder).

    A request is the second start's arguments, each ended by a NUL byte; the writer then
    shuts its side down. The instance takes a request only when it is complete, at most
    `maximumRequestBytes` long, has at most `maximumArguments` arguments of at most
    `maximumArgumentBytes` bytes each and every argument is valid UTF-8; otherwise it
    answers with the reason. A reply is three fields, each ended by a NUL byte: the exit
    status the second start should end with (decimal), the text for its standard output
    and the text for its standard error (either may be empty, and may hold any character
    a file name may, line feeds included); the instance then closes the socket.

    Everything here is plain POSIX I/O on the calling thread; it allocates and may block
    until the deadlines given.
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

    static constexpr const char* folderName = "Orvelle";
    static constexpr const char* lockFileName = "instance.lock";
    static constexpr const char* socketFileName = "instance.sock";
    static constexpr int maximumRequestBytes = 64 * 1024;
    static constexpr int maximumArguments = 64;
    static constexpr int maximumArgumentBytes = 8 * 1024;
    static constexpr int maximumReplyBytes = 64 * 1024;
    static constexpr int maximumExitStatus = 255;

    /** The private folder's path (it may not exist yet). */
    static juce::File folder();

    /** Creates the folder (mode 0700) when missing and narrows our own folder's
        permissions; fails with the reason when it is not a real folder of this user. */
    static juce::Result preparePrivateFolder (const juce::File& folder);

    /** Sends a request to the running instance and waits for its reply. Retries the
        connection for up to `connectTimeoutMs` (the instance may still be starting), then
        waits up to `replyTimeoutMs` for the reply. Nothing when no instance answers. */
    static std::optional<Reply> send (const juce::MemoryBlock& request, int connectTimeoutMs, int replyTimeoutMs);
    static std::optional<Reply> send (const juce::StringArray& arguments, int connectTimeoutMs, int replyTimeoutMs);

    static juce::MemoryBlock encodeRequest (const juce::StringArray& arguments);
    /** The request for arguments exactly as the process got them (bytes, not text). */
    static juce::MemoryBlock encodeRequest (const std::vector<std::string>& arguments);
    /** Checks a request and reads its arguments; fails with the reason a second start is
        told ("Argument 2 is not valid UTF-8."). */
    static juce::Result decodeRequest (const juce::MemoryBlock& bytes, juce::StringArray& arguments);
    static juce::MemoryBlock encodeReply (const Reply& reply);
    static std::optional<Reply> decodeReply (const juce::MemoryBlock& bytes);

    /** True when the bytes are well-formed UTF-8 (no overlong forms, surrogates or code
        points past U+10FFFF). */
    static bool isValidUtf8 (const char* bytes, size_t size);

    /** Reads until the peer shuts its side down, at most `maximumBytes`; false at the
        deadline, on an error or with too much data. */
    static bool readAll (int socket, juce::MemoryBlock& into, int maximumBytes, ChannelDeadline deadline);
    /** Writes every byte; false on an error or at the deadline. */
    static bool writeAll (int socket, const juce::MemoryBlock& bytes, ChannelDeadline deadline);

    InstanceChannel() = delete;
};
