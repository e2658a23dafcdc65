#pragma once

#include <cstdint>

/**
    Key events sent straight to a window (XSendEvent) over a connection of its own to this
    process's X display. The server's keyboard does not change: the program sees the keys
    go down and up, while the server, asked for its modifier state, has every key up. That
    is what a program meets when it handles a key press late, after the user (or a tool
    that types) has already let go of Ctrl.

    Message thread (or any one thread); sending flushes the connection.
*/
class SyntheticKeyboard
{
public:
    SyntheticKeyboard();
    ~SyntheticKeyboard();

    SyntheticKeyboard (const SyntheticKeyboard&) = delete;
    SyntheticKeyboard& operator= (const SyntheticKeyboard&) = delete;

    /** X keysyms of the keys the tests send. */
    static constexpr unsigned long controlKey = 0xffe3; // XK_Control_L
    static constexpr unsigned long escapeKey = 0xff1b;  // XK_Escape
    static constexpr unsigned long twoKey = 0x32;       // XK_2

    bool isOpen() const { return display != nullptr; }

    /** A key press or release of `keysym` (an X keysym) for `window`, with Ctrl in the
        event's own modifier state when `ctrlHeld`. */
    void send (std::uint64_t window, unsigned long keysym, bool press, bool ctrlHeld);

private:
    void* display = nullptr; // ::Display*, kept out of this header with the X11 macros
};
