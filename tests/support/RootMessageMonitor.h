#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <vector>

/**
    Listens, on an X connection of its own to this process's display, for the client
    messages programs send to the root window (window-manager requests such as
    _NET_ACTIVE_WINDOW, startup-notification messages), as a window manager or launcher
    would receive them. Call pump() often; it never blocks.

    Test thread (the message thread); allocates.
*/
class RootMessageMonitor
{
public:
    struct Message
    {
        juce::String type;
        std::uint64_t window = 0;
        int format = 0;
        std::array<long, 5> longs {};
        std::array<char, 20> bytes {};
    };

    RootMessageMonitor();
    ~RootMessageMonitor();

    /** Reads the messages that have arrived. */
    void pump();

    /** Every message read so far, oldest first. */
    const std::vector<Message>& messages() const noexcept { return received; }

    /** The text of the last startup-notification message: a _NET_STARTUP_INFO_BEGIN message
        and the _NET_STARTUP_INFO messages after it, up to the ending NUL; empty until one
        is complete. */
    juce::String lastStartupMessage() const;

private:
    void* display = nullptr;
    std::vector<Message> received;

    JUCE_DECLARE_NON_COPYABLE (RootMessageMonitor)
};
