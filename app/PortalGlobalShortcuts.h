#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <thread>
#include <vector>

/**
    Global shortcuts through the desktop portal (org.freedesktop.portal.GlobalShortcuts on
    the session bus): a session is created, the shortcuts are offered with their preferred
    keys (the desktop asks the user to confirm them in its own dialog), and each press comes
    as the portal's Activated signal.

    GDBus runs on a thread of its own with its own GLib main loop, so the caller never waits
    for the bus or the dialog. Each Request's Response signal is subscribed to before the
    call, on the path the portal will choose. A portal that does not accept a call within
    the given time, has no such interface, or answers with anything but success counts as
    refusing: the outcome says so (and the caller uses another way).

    Made and destroyed on one thread (the message thread). The callbacks run on the
    portal's own thread; they must not block and must not destroy this object.
*/
class PortalGlobalShortcuts
{
public:
    struct Shortcut
    {
        juce::String id;
        juce::String description;
        juce::String preferredTrigger; // as "CTRL+ALT+1"
    };

    struct Outcome
    {
        bool bound = false;
        juce::StringArray ids; // the shortcuts the portal bound
        juce::String reason;   // why none were, when not bound
    };

    using BoundCallback = std::function<void (Outcome)>;
    using ActivatedCallback = std::function<void (const juce::String& id)>;

    static constexpr int defaultAcceptTimeoutMs = 4000;

    /** Starts the thread at once. `busAddress` empty: the outcome is "not bound" without
        any connection attempt. Allocates, starts a thread. */
    PortalGlobalShortcuts (juce::String busAddress, std::vector<Shortcut> shortcuts, BoundCallback bound,
                           ActivatedCallback activated, int acceptTimeoutMs = defaultAcceptTimeoutMs);

    /** Closes the portal session, stops the thread and waits for it. */
    ~PortalGlobalShortcuts();

    PortalGlobalShortcuts (const PortalGlobalShortcuts&) = delete;
    PortalGlobalShortcuts& operator= (const PortalGlobalShortcuts&) = delete;

private:
    struct Worker;
    std::unique_ptr<Worker> worker;
    std::thread thread;
};
