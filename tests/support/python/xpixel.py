"""Xlib through ctypes, for the start-up benchmarks: the display, its root window and one
pixel of the screen, read as the X server has it (no screenshot tool in between)."""
import ctypes
import time

X11 = ctypes.cdll.LoadLibrary("libX11.so.6")
X11.XOpenDisplay.restype = ctypes.c_void_p
X11.XOpenDisplay.argtypes = [ctypes.c_char_p]
X11.XDefaultRootWindow.restype = ctypes.c_ulong
X11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
X11.XGetImage.restype = ctypes.c_void_p
X11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                          ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
X11.XGetPixel.restype = ctypes.c_ulong
X11.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
X11.XDestroyImage.argtypes = [ctypes.c_void_p]
X11.XSetInputFocus.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_ulong]
X11.XFlush.argtypes = [ctypes.c_void_p]
X11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
ZPixmap = 2
AllPlanes = 0xFFFFFFFF
PointerRoot = 1


def pixel(display, root, x, y):
    """The RGB of the screen's pixel at (x, y), or 0 if it cannot be read."""
    image = X11.XGetImage(display, root, x, y, 1, 1, AllPlanes, ZPixmap)
    if not image:
        return 0
    value = X11.XGetPixel(image, 0, 0)
    X11.XDestroyImage(image)
    return value & 0xFFFFFF


def open_display(name, seconds=5.0):
    """The X display `name` opened, with its root window: (display, root). A server that is
    still starting gets `seconds` to take the connection."""
    limit = time.monotonic() + seconds
    while True:
        display = X11.XOpenDisplay(name.encode())
        if display:
            return display, X11.XDefaultRootWindow(display)
        if time.monotonic() > limit:
            raise RuntimeError(f"cannot open the virtual X server {name}")
        time.sleep(0.01)
