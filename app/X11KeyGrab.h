#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <thread>
#include <vector>

/**
    Global keys on an X11 session: a passive grab of each key on the root window, made on a
    display connection of its own and read by a thread of its own (so the keys reach the
    program whichever window has the keyboard, and JUCE's connection is never touched).

    Each key is grabbed with every combination of the lock keys (none, Caps Lock, Num Lock,
    both), so it works whatever lights are on. A key another program has grabbed already
    (the server answers BadAccess) is not ours: it is released again and reported as taken.
    Holding a key pressed (auto-repeat) counts as one press.

    Made and destroyed on one thread (the message thread). The callbacks run on the grab's
    own thread; they must not block and must not destroy the grab.
*/
class X11KeyGrab
{
public:
    struct Key
    {
        int id;                 // handed back when the key is pressed
        unsigned long keysym;   // X11 keysym
        unsigned int modifiers; // X11 modifier mask (ControlMask, Mod1Mask, ...)
    };

    /** What became of the grabs: `taken` holds the ids of the keys another program has,
        `failure` says why there are none at all (no display), else empty. */
    struct Outcome
    {
        std::vector<int> grabbed;
        std::vector<int> taken;
        juce::String failure;
    };

    using GrabbedCallback = std::function<void (Outcome)>;
    using PressedCallback = std::function<void (int id)>;

    /** Starts the thread, which opens `displayName` (empty: $DISPLAY), grabs the keys,
        calls `grabbed` once, then `pressed` for each press. Allocates, starts a thread. */
    X11KeyGrab (juce::String displayName, std::vector<Key> keys, GrabbedCallback grabbed, PressedCallback pressed);

    /** Stops the thread, waits for it and closes the connection (which ends the grabs). */
    ~X11KeyGrab();

    X11KeyGrab (const X11KeyGrab&) = delete;
    X11KeyGrab& operator= (const X11KeyGrab&) = delete;

private:
    struct Worker;
    std::unique_ptr<Worker> worker;
    std::thread thread;
};
