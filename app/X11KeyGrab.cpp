/*
 * Grabs global keys through an Xlib connection of its own, driven by a worker thread. The thread
 * opens the display and grabs each key under four lock combinations while an error trap notes
 * failures. It reports the outcome once, then polls the X connection and an eventfd. Presses that
 * match a grab, with lock bits masked off and repeats dropped, go to the pressed callback. The
 * destructor writes to the eventfd to end the loop and joins the thread, which closes the display.
 */
#include "app/X11KeyGrab.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <poll.h>
#include <set>
#include <sys/eventfd.h>
#include <unistd.h>

namespace
{
    constexpr int noTimeout = -1;
    constexpr int modifierKeysPerMask = 8; // the columns of XModifierKeymap

    /** Xlib's error handler is one for the whole process: while a grab checks its requests,
        errors on its own connection are noted here and every other one goes to the handler
        that was there before (JUCE's). */
    class ErrorTrap
    {
    public:
        explicit ErrorTrap (::Display* own)
        {
            // The mutex is held for the trap's whole life, so one trap at a time owns the
            // process-wide handler and the static state below.
            lock.lock();
            display = own;
            failedCode = Success;
            // The old handler is kept so that errors on other connections still reach it, and it
            // is put back on destruction.
            previous = XSetErrorHandler (handle);
        }

        ~ErrorTrap()
        {
            XSetErrorHandler (previous);
            display = nullptr;
            lock.unlock();
        }

        /** Waits until the server has handled every request so far; the error code of the
            first that failed since the last call, else Success. */
        int sync()
        {
            XSync (display, False);
            // The code is reset on each call, so grabAll can judge every key on its own.
            return std::exchange (failedCode, Success);
        }

    private:
        static int handle (::Display* d, XErrorEvent* event)
        {
            if (d == display)
            {
                if (failedCode == Success)
                    failedCode = event->error_code;
                // Returning here keeps this connection's errors from reaching the previous
                // handler.
                return 0;
            }

            return previous != nullptr ? previous (d, event) : 0;
        }

        static inline std::mutex lock;
        // The handler reads it for errors on every connection in the process, so it is atomic.
        static inline std::atomic<::Display*> display { nullptr };
        static inline int failedCode = Success;
        static inline XErrorHandler previous = nullptr;
    };

    /** The modifier bit Num Lock sets on this server (usually Mod2), else 0. */
    unsigned int numLockMask (::Display* d)
    {
        const auto numLock = XKeysymToKeycode (d, XK_Num_Lock);
        auto* map = XGetModifierMapping (d);
        unsigned int mask = 0;

        if (map == nullptr || numLock == 0)
            return mask;

        // modifiermap holds eight rows of max_keypermod keycodes; the row holding Num Lock's
        // keycode gives the bit, e.g. row 4 gives Mod2Mask (1 << 4).
        for (int modifier = 0; modifier < modifierKeysPerMask; ++modifier)
            for (int k = 0; k < map->max_keypermod; ++k)
                if (map->modifiermap[modifier * map->max_keypermod + k] == numLock)
                    mask = 1u << modifier;

        XFreeModifiermap (map);
        return mask;
    }
} // namespace

//==============================================================================
struct X11KeyGrab::Worker
{
    // The keycode and modifiers that handle() compares incoming presses with.
    struct Grabbed
    {
        int id;
        unsigned int keycode;
        unsigned int modifiers;
    };

    Worker (juce::String name, std::vector<Key> k, GrabbedCallback g, PressedCallback p)
        : displayName (std::move (name)), keys (std::move (k)), grabbedCallback (std::move (g)),
          pressedCallback (std::move (p))
    {
    }

    ~Worker()
    {
        if (wakeUp >= 0)
            ::close (wakeUp);
    }

    Worker (const Worker&) = delete;
    Worker& operator= (const Worker&) = delete;

    void run()
    {
        // An empty name passes null, so Xlib uses $DISPLAY.
        display = XOpenDisplay (displayName.isEmpty() ? nullptr : displayName.toRawUTF8());

        if (display == nullptr)
        {
            // Even with no display the grabbed callback runs once, with empty lists and a failure
            // text.
            grabbedCallback ({ {}, {}, "cannot open the X display" });
            return;
        }

        grabbedCallback (grabAll());
        readEvents();
        // Closing the connection releases every grab made on it.
        XCloseDisplay (display);
    }

    void stop()
    {
        const uint64_t one = 1;
        // Writing to the eventfd makes it readable, which readEvents takes as the stop signal.
        [[maybe_unused]] const auto written = ::write (wakeUp, &one, sizeof (one));
    }

    Outcome grabAll()
    {
        Outcome outcome;
        const auto root = DefaultRootWindow (display);
        const auto numLock = numLockMask (display);
        // Passive grabs match modifier state exactly, hence four grabs per key: with Num Lock on
        // Mod2 and ControlMask, the masks are Control, Control|Lock, Control|Mod2 and
        // Control|Lock|Mod2.
        const unsigned int lockCombinations[] = { 0, LockMask, numLock, LockMask | numLock };
        // handle() strips these bits from each event's state before matching.
        ignoredModifiers = LockMask | numLock;

        // Auto-repeat then sends no release between the presses of a key held down.
        XkbSetDetectableAutoRepeat (display, True, nullptr);

        ErrorTrap trap (display);

        for (const auto& key : keys)
        {
            const auto keycode = XKeysymToKeycode (display, key.keysym);

            // A keysym with no keycode on this keyboard cannot be grabbed, so it is reported as
            // taken.
            if (keycode == 0)
            {
                outcome.taken.push_back (key.id);
                continue;
            }

            for (auto locks : lockCombinations)
                XGrabKey (display, keycode, key.modifiers | locks, root, False, GrabModeAsync, GrabModeAsync);

            // The sync waits for the server to handle the four grabs, so a failure in any of them
            // shows up before the next key is tried.
            if (trap.sync() != Success)
            {
                // Whichever of the four went through are given back: the key is someone else's.
                for (auto locks : lockCombinations)
                    XUngrabKey (display, keycode, key.modifiers | locks, root);
                // Flushes the ungrabs and drops any error they raise, so the next key starts with
                // no error noted.
                trap.sync();
                outcome.taken.push_back (key.id);
                continue;
            }

            grabbed.push_back ({ key.id, keycode, key.modifiers });
            outcome.grabbed.push_back (key.id);
        }

        return outcome;
    }

    void readEvents()
    {
        pollfd watched[] = { { ConnectionNumber (display), POLLIN, 0 }, { wakeUp, POLLIN, 0 } };

        for (;;)
        {
            // Events Xlib has already buffered are handled first, because poll only sees data
            // still on the socket.
            while (XPending (display) > 0)
            {
                XEvent event;
                XNextEvent (display, &event);
                handle (event);
            }

            // An interrupted poll just loops; any other poll error ends the thread.
            if (::poll (watched, std::size (watched), noTimeout) < 0 && errno != EINTR)
                return;

            // A stop request or a broken X connection ends the loop, and run then closes the
            // display.
            if ((watched[1].revents & POLLIN) != 0 || (watched[0].revents & (POLLERR | POLLHUP)) != 0)
                return;
        }
    }

    void handle (const XEvent& event)
    {
        if (event.type != KeyPress && event.type != KeyRelease)
            return;

        const auto& key = event.xkey;

        if (event.type == KeyRelease)
        {
            held.erase (key.keycode);
            return;
        }

        // With detectable auto-repeat no release comes between repeats, so a keycode already in
        // `held` marks a repeat.
        if (! held.insert (key.keycode).second)
            return; // auto-repeat of a key still down

        for (const auto& g : grabbed)
            if (g.keycode == key.keycode && g.modifiers == (key.state & ~ignoredModifiers))
                pressedCallback (g.id);
    }

    const juce::String displayName;
    const std::vector<Key> keys;
    const GrabbedCallback grabbedCallback;
    const PressedCallback pressedCallback;
    const int wakeUp = ::eventfd (0, EFD_CLOEXEC);

    ::Display* display = nullptr;
    std::vector<Grabbed> grabbed;
    std::set<unsigned int> held;
    // grabAll replaces this with Caps Lock plus the server's Num Lock bit.
    unsigned int ignoredModifiers = LockMask;
};

//==============================================================================
X11KeyGrab::X11KeyGrab (juce::String displayName, std::vector<Key> keys, GrabbedCallback grabbed,
                        PressedCallback pressed)
    : worker (
        std::make_unique<Worker> (std::move (displayName), std::move (keys), std::move (grabbed), std::move (pressed)))
{
    // The raw pointer stays valid because the destructor joins the thread before `worker` is
    // destroyed.
    thread = std::thread ([w = worker.get()] { w->run(); });
}

X11KeyGrab::~X11KeyGrab()
{
    // The signal must come first: poll waits with no timeout, so a join alone would never return.
    worker->stop();
    thread.join();
}
