"""Whether rows TOP to BOTTOM (exclusive) of an X window show only black, read from the server
with XGetImage. Exits 0 when they do, 1 when they do not, 2 when the window cannot be read.

usage: window_band.py WINDOW-ID TOP BOTTOM
"""
import ctypes
import sys

window, top, bottom = int(sys.argv[1], 0), int(sys.argv[2]), int(sys.argv[3])
x11 = ctypes.CDLL("libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XGetImage.restype = ctypes.c_void_p
x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                          ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
x11.XGetPixel.restype = ctypes.c_ulong
x11.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
x11.XDestroyImage.argtypes = [ctypes.c_void_p]
x11.XCloseDisplay.argtypes = [ctypes.c_void_p]


class Attributes(ctypes.Structure):  # the start of XWindowAttributes
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int),
                ("height", ctypes.c_int), ("rest", ctypes.c_byte * 256)]


x11.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(Attributes)]
display = x11.XOpenDisplay(None)
if not display:
    sys.exit(2)
# Errors (a window gone) would end the process through Xlib's default handler: answer "cannot".
handler = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda d, e: 0)
x11.XSetErrorHandler(handler)
attributes = Attributes()
if not x11.XGetWindowAttributes(display, window, ctypes.byref(attributes)):
    sys.exit(2)
bottom = min(bottom, attributes.height)
if bottom <= top:
    sys.exit(2)
ZPIXMAP, ALL_PLANES = 2, 0xFFFFFFFF
image = x11.XGetImage(display, window, 0, top, attributes.width, bottom - top, ALL_PLANES, ZPIXMAP)
if not image:
    sys.exit(2)
black = all(x11.XGetPixel(image, x, y) & 0xFFFFFF == 0
            for y in range(bottom - top) for x in range(0, attributes.width, 3))
x11.XDestroyImage(image)
x11.XCloseDisplay(display)
sys.exit(0 if black else 1)
