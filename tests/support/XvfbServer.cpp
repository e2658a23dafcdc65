#include "support/XvfbServer.h"

#include <X11/Xlib.h>

#include <csignal>
#include <cstdlib>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{
    constexpr int firstDisplayNumber = 90;
    constexpr int displayNumbersToTry = 60;
    constexpr int readinessAttempts = 100;
    constexpr auto readinessPause = std::chrono::milliseconds (50);

    juce::File socketFor (int number) { return juce::File ("/tmp/.X11-unix/X" + juce::String (number)); }

    juce::File lockFor (int number) { return juce::File ("/tmp/.X" + juce::String (number) + "-lock"); }

    // Two starts may pick the same number at once; the server that loses exits, but the
    // winner's socket is there before the loser has gone. The lock file names the winner.
    bool serverIsOurs (int number, pid_t child)
    {
        return socketFor (number).exists()
            && lockFor (number).loadFileAsString().trim().getIntValue() == static_cast<int> (child);
    }

    // A window manager would have created these. JUCE only looks them up, and a bare server
    // that has never seen them makes JUCE send requests with atom 0 for plain windows.
    void createWindowManagerAtoms (const juce::String& display)
    {
        if (auto* connection = XOpenDisplay (display.toRawUTF8()))
        {
            for (const char* name :
                 { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "WM_CHANGE_STATE", "WM_STATE",
                   "_MOTIF_WM_HINTS", "_NET_FRAME_EXTENTS", "_NET_WM_ALLOWED_ACTIONS", "_NET_WM_MOVERESIZE",
                   "_NET_WM_PING", "_NET_WM_STATE", "_NET_WM_STATE_FULLSCREEN", "_NET_WM_STATE_HIDDEN",
                   "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_COMBO", "_NET_WM_WINDOW_TYPE_NORMAL" })
                XInternAtom (connection, name, False);

            XCloseDisplay (connection);
        }
    }
} // namespace

XvfbServer::XvfbServer (const juce::String& screenGeometry)
{
    if (const char* existing = std::getenv ("DISPLAY"))
    {
        hadPreviousDisplay = true;
        previousDisplay = existing;
    }

    for (int offset = 0; offset < displayNumbersToTry && ! running; ++offset)
    {
        const int number = firstDisplayNumber + ((int) getpid() + offset) % displayNumbersToTry;

        if (socketFor (number).exists() || lockFor (number).exists())
            continue;

        const auto display = ":" + juce::String (number);
        pid = fork();
        if (pid == 0)
        {
            prctl (PR_SET_PDEATHSIG, SIGTERM); // never outlive a test that crashed
            execlp ("Xvfb", "Xvfb", display.toRawUTF8(), "-screen", "0", screenGeometry.toRawUTF8(), "-nolisten", "tcp",
                    "-noreset", (char*) nullptr);
            _exit (127);
        }

        for (int attempt = 0; attempt < readinessAttempts; ++attempt)
        {
            int status = 0;
            if (waitpid (pid, &status, WNOHANG) == pid)
            {
                pid = -1; // lost the race for this number, or Xvfb is missing
                break;
            }
            if (serverIsOurs (number, pid))
            {
                displayNumber = number;
                running = true;
                setenv ("DISPLAY", display.toRawUTF8(), 1);
                createWindowManagerAtoms (display);
                break;
            }
            std::this_thread::sleep_for (readinessPause);
        }

        if (! running && pid > 0)
        {
            kill (pid, SIGKILL);
            int status = 0;
            waitpid (pid, &status, 0);
            pid = -1;
        }
    }
}

XvfbServer::~XvfbServer()
{
    if (pid > 0)
    {
        kill (pid, SIGTERM);
        int status = 0;
        waitpid (pid, &status, 0);
    }

    if (hadPreviousDisplay)
        setenv ("DISPLAY", previousDisplay.toRawUTF8(), 1);
    else
        unsetenv ("DISPLAY");
}
