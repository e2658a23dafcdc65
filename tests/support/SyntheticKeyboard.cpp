/*
 * Sends synthetic key events to one window over a private X connection, building each event by
 * hand and flushing it at once.
 */
#include "support/SyntheticKeyboard.h"

#include <X11/Xlib.h>

namespace
{
    ::Display* asDisplay (void* display) { return static_cast<::Display*> (display); }
}

// The connection uses the DISPLAY environment variable. If it fails, the pointer stays null and
// send() does nothing.
SyntheticKeyboard::SyntheticKeyboard() : display (XOpenDisplay (nullptr)) {}

SyntheticKeyboard::~SyntheticKeyboard()
{
    if (display != nullptr)
        XCloseDisplay (asDisplay (display));
}

void SyntheticKeyboard::send (std::uint64_t window, unsigned long keysym, bool press, bool ctrlHeld)
{
    auto* d = asDisplay (display);

    if (d == nullptr)
        return;

    XEvent event {};
    auto& key = event.xkey;
    key.type = press ? KeyPress : KeyRelease;
    key.display = d;
    key.window = (::Window) window;
    key.root = DefaultRootWindow (d);
    key.subwindow = None;
    key.time = CurrentTime;
    key.same_screen = True;
    // Only the event's own state carries Ctrl. No real key is pressed on the server.
    key.state = ctrlHeld ? ControlMask : 0;
    // A keysym with no key on the current keyboard map gives keycode 0.
    key.keycode = XKeysymToKeycode (d, (KeySym) keysym);

    // With propagate set, an unselected event may travel up the window tree.
    XSendEvent (d, (::Window) window, True, press ? KeyPressMask : KeyReleaseMask, &event);
    // The flush sends the event out without waiting for a reply.
    XFlush (d);
}
