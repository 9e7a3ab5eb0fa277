#!/usr/bin/env python3
"""Sets a window's ICCCM WM_STATE as a window manager does when it iconifies or restores it.

The walk's X server runs without a window manager, so a minimise request goes nowhere; the shell
(Qt) reads WM_STATE on its change and takes Iconic as minimised and Normal as restored.
Usage: window_state.py <window id> iconic|normal
"""
import ctypes
import sys

ICONIC, NORMAL = 3, 1


def main():
    window = int(sys.argv[1], 0)
    state = ICONIC if sys.argv[2] == "iconic" else NORMAL
    x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XChangeProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int,
                                    ctypes.c_int, ctypes.c_void_p, ctypes.c_int]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(None)
    if not display:
        sys.exit("window_state: no X display")
    wm_state = x11.XInternAtom(display, b"WM_STATE", 0)
    data = (ctypes.c_long * 2)(state, 0)  # state, icon window; format 32 is passed as longs
    x11.XChangeProperty(display, window, wm_state, wm_state, 32, 0, data, 2)  # 0: PropModeReplace
    x11.XCloseDisplay(display)  # flushes the request


if __name__ == "__main__":
    main()
