#pragma once

#include <sys/types.h>

/**
    The openbox window manager on this process's X display (DISPLAY), for tests that need
    what a desktop's window manager does: stacking of always-on-top windows and dialogs,
    focus, and the atoms JUCE's windows rely on. Waits until openbox has announced itself on
    the root window; stopped by its process id when the object goes.
*/
class OpenboxSession
{
public:
    OpenboxSession();
    ~OpenboxSession();

    bool isRunning() const noexcept { return running; }

private:
    pid_t pid = -1;
    bool running = false;
};
