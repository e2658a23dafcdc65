/*
 * Starts openbox as a child process and blocks until it announces itself on the root window, then
 * stops it when the object goes. The constructor forks and execs. The parent opens a fresh display
 * connection every 50 ms, up to 100 times (about five seconds), so isRunning stays false if
 * openbox never appears or cannot be started.
 */
#include "support/OpenboxSession.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <csignal>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{
    constexpr int readinessAttempts = 100;
    constexpr auto readinessPause = std::chrono::milliseconds (50);

    /** True once a window manager has set _NET_SUPPORTING_WM_CHECK on the root window. */
    bool windowManagerAnnounced()
    {
        auto* display = XOpenDisplay (nullptr);
        if (display == nullptr)
            return false;

        const auto check = XInternAtom (display, "_NET_SUPPORTING_WM_CHECK", False);
        Atom type = None;
        int format = 0;
        unsigned long items = 0, remaining = 0;
        unsigned char* data = nullptr;
        // Asks for one window-sized item of the property; it counts as set only when the read
        // succeeds and exactly one item comes back.
        const bool found = XGetWindowProperty (display, DefaultRootWindow (display), check, 0, 1, False, XA_WINDOW,
                                               &type, &format, &items, &remaining, &data)
                == Success
            && items == 1;
        if (data != nullptr)
            XFree (data);
        XCloseDisplay (display);
        return found;
    }
} // namespace

OpenboxSession::OpenboxSession()
{
    pid = fork();
    if (pid == 0)
    {
        prctl (PR_SET_PDEATHSIG, SIGTERM); // never outlive a test that crashed
        execlp ("openbox", "openbox", "--sm-disable", (char*) nullptr);
        // Reached only when exec failed; _exit skips the handlers and stream buffers the child
        // copied from the test program.
        _exit (127);
    }

    for (int attempt = 0; attempt < readinessAttempts && ! running; ++attempt)
    {
        running = windowManagerAnnounced();
        if (! running)
            std::this_thread::sleep_for (readinessPause);
    }
}

OpenboxSession::~OpenboxSession()
{
    if (pid > 0)
    {
        kill (pid, SIGTERM);
        int status = 0;
        waitpid (pid, &status, 0);
    }
}
