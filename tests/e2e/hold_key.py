#!/usr/bin/env python3
"""Another program that holds a global key: grabs it on the root window of $DISPLAY (with and
without Caps Lock and Num Lock, as such programs do), prints "held" and keeps it until killed.

    hold_key.py <keysym name> <modifier mask>    e.g. hold_key.py 6 12 (Ctrl+Alt+6)
"""
import ctypes
import signal
import sys

GRAB_MODE_ASYNC = 1
LOCK_MASK = 2
NUM_LOCK_MASK = 16  # Mod2, where X servers put Num Lock

x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XStringToKeysym.restype = ctypes.c_ulong
x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
x11.XKeysymToKeycode.restype = ctypes.c_ubyte
x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x11.XGrabKey.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int,
                         ctypes.c_int, ctypes.c_int]
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]


def main():
    display = x11.XOpenDisplay(None)
    if not display:
        sys.exit("cannot open the display")
    keycode = x11.XKeysymToKeycode(display, x11.XStringToKeysym(sys.argv[1].encode()))
    modifiers = int(sys.argv[2])
    root = x11.XDefaultRootWindow(display)
    for locks in (0, LOCK_MASK, NUM_LOCK_MASK, LOCK_MASK | NUM_LOCK_MASK):
        x11.XGrabKey(display, keycode, modifiers | locks, root, 0, GRAB_MODE_ASYNC, GRAB_MODE_ASYNC)
    x11.XSync(display, 0)
    print("held", flush=True)
    signal.sigwait([signal.SIGTERM, signal.SIGINT])


main()
