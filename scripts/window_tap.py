#!/usr/bin/env python3
"""From a tap to the picture in a window, as `make bench` prints it:
mazewalk in its 960x720 window on a virtual X server of its own (Xvfb, no
window manager), Left and Right tapped in turn twenty times at irregular
intervals (a quarter to half a second apart, each held for 50 ms) through
the XTest extension;
each tap's delay is
from just before the key goes to the server to the moment a sample of the
view's pixels, read back from the server every half millisecond, first
differs from before the tap.  Against the floor: a window of the same size
that reads its events at each of its frames, 35 a second, and on a key puts
the next of two pictures at once.  Min/median/max of the runs' medians, and
the median and 90th percentile of every tap, interleaved runs.

Usage: window_tap.py BUILD_DIR [RUNS] [PROGRAM]"""

import ctypes
import ctypes.util
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

TAPS = 20


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


def load_x():
    x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    xtst = ctypes.CDLL(ctypes.util.find_library("Xtst") or "libXtst.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XGetImage.restype = ctypes.POINTER(XImage)
    x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                              ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    x11.XKeysymToKeycode.restype = ctypes.c_ubyte
    x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XFree.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    x11.XSetInputFocus.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_ulong]
    xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
    return x11, xtst


# The virtual X server of its own, started as the window's cost benchmark
# starts it.
from window_cost import spread, start_xvfb  # noqa: E402


class Screen:
    """The X server as the measurement sees it: a sample of the screen's
    pixels, and keys sent through XTest."""

    def __init__(self, display):
        self.x11, self.xtst = load_x()
        self.dpy = self.x11.XOpenDisplay(display.encode())
        if not self.dpy:
            raise SystemExit(f"cannot open {display}")
        self.root = self.x11.XDefaultRootWindow(self.dpy)
        self.left = self.x11.XKeysymToKeycode(self.dpy, 0xFF51)   # XK_Left
        self.right = self.x11.XKeysymToKeycode(self.dpy, 0xFF53)  # XK_Right
        self.escape = self.x11.XKeysymToKeycode(self.dpy, 0xFF1B)
        self.quit = self.x11.XKeysymToKeycode(self.dpy, 0x71)     # q

    def sample(self, x, y, w, h):
        image = self.x11.XGetImage(self.dpy, self.root, x, y, w, h, 0xFFFFFFFF, 2)   # ZPixmap
        if not image:
            return b""
        data = ctypes.string_at(image.contents.data, image.contents.bytes_per_line * h)
        self.x11.XFree(image.contents.data)
        self.x11.XFree(image)
        return data

    def press(self, code, down):
        self.xtst.XTestFakeKeyEvent(self.dpy, code, 1 if down else 0, 0)
        self.x11.XFlush(self.dpy)

    def tap(self, code):
        self.press(code, True)
        time.sleep(0.05)
        self.press(code, False)

    def focus_follows_pointer(self):
        """Keys to the window under the pointer (a window that took the
        focus for itself and has gone leaves it nowhere)."""
        self.x11.XSetInputFocus(self.dpy, 1, 1, 0)   # PointerRoot, RevertToPointerRoot, CurrentTime
        self.x11.XFlush(self.dpy)

    def close(self):
        self.x11.XCloseDisplay(self.dpy)


def taps(screen, region, quit_code):
    """Taps Left; each tap's delay in milliseconds."""
    delays = []
    seed = 12345
    for i in range(TAPS):
        key = screen.left if i % 2 == 0 else screen.right
        seed = (seed * 1103515245 + 12345) & 0xFFFFFFFF
        time.sleep(0.25 + ((seed >> 16) % 200) / 1000)
        before = screen.sample(*region)
        start = time.monotonic_ns()
        screen.press(key, True)
        released = False
        while time.monotonic_ns() - start < 400_000_000:
            if screen.sample(*region) != before:
                delays.append((time.monotonic_ns() - start) / 1e6)
                break
            if not released and time.monotonic_ns() - start > 50_000_000:
                screen.press(key, False)   # held for 50 ms, as a quick tap is
                released = True
            time.sleep(0.0005)
        if not released:
            time.sleep(max(0.0, 0.05 - (time.monotonic_ns() - start) / 1e9))
            screen.press(key, False)
    screen.tap(quit_code)
    return delays


# A strip across the view in the 960x720 window, which SDL centres on the
# 1280x1024 screen: 720x4 pixels through its middle (the walls).
REGION = (160 + 60, 152 + 340, 720, 4)

FLOOR = r'''
import ctypes, ctypes.util, sys, time
x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
for f in ("XDefaultRootWindow", "XCreateSimpleWindow", "XDefaultGC", "XDefaultVisual", "XCreateImage"):
    getattr(x11, f).restype = ctypes.c_void_p if f in ("XDefaultGC", "XDefaultVisual", "XCreateImage") else ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                    ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_ulong]
x11.XDefaultGC.argtypes = [ctypes.c_void_p, ctypes.c_int]
x11.XDefaultVisual.argtypes = [ctypes.c_void_p, ctypes.c_int]
x11.XCreateImage.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_int,
                             ctypes.c_char_p, ctypes.c_uint, ctypes.c_uint, ctypes.c_int, ctypes.c_int]
x11.XPutImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_void_p, ctypes.c_void_p, ctypes.c_int,
                          ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_uint, ctypes.c_uint]
for f in ("XSelectInput", "XMapWindow", "XPending", "XNextEvent", "XFlush", "XLookupKeysym", "XMoveWindow"):
    getattr(x11, f).argtypes = None
dpy = x11.XOpenDisplay(None)
root = x11.XDefaultRootWindow(dpy)
w, h = 960, 720
win = x11.XCreateSimpleWindow(dpy, root, 160, 152, w, h, 0, 0, 0)
x11.XSelectInput(ctypes.c_void_p(dpy), ctypes.c_ulong(win), ctypes.c_long(1))   # KeyPressMask
x11.XMapWindow(ctypes.c_void_p(dpy), ctypes.c_ulong(win))
x11.XMoveWindow(ctypes.c_void_p(dpy), ctypes.c_ulong(win), ctypes.c_int(160), ctypes.c_int(152))
gc = x11.XDefaultGC(dpy, 0)
visual = x11.XDefaultVisual(dpy, 0)
pictures = [bytes([40, 60, 80, 0]) * (w * h), bytes([200, 150, 90, 0]) * (w * h)]
images = [x11.XCreateImage(dpy, visual, 24, 2, 0, p, w, h, 32, 0) for p in pictures]
event = ctypes.create_string_buffer(192)
shown, draw, k = 0, True, 0
start = time.monotonic()
while True:
    quit = False
    while x11.XPending(ctypes.c_void_p(dpy)):
        x11.XNextEvent(ctypes.c_void_p(dpy), event)
        if int.from_bytes(event.raw[:4], "little") == 2:                      # KeyPress
            keycode = int.from_bytes(event.raw[84:88], "little")
            if keycode == int(sys.argv[1]):
                quit = True
            else:
                shown += 1
                draw = True
    if quit:
        break
    if draw:
        x11.XPutImage(ctypes.c_void_p(dpy), ctypes.c_ulong(win), ctypes.c_void_p(gc),
                      ctypes.c_void_p(images[shown % 2]), 0, 0, 0, 0, w, h)
        x11.XFlush(ctypes.c_void_p(dpy))
        draw = False
    k += 1
    time.sleep(max(0.0, start + k / 35 - time.monotonic()))
'''


def run(command, env, screen, quit_code):
    screen.focus_follows_pointer()
    program = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(1.5)   # the window up and its first picture shown
    delays = taps(screen, REGION, quit_code)
    try:
        program.wait(timeout=20)
    except subprocess.TimeoutExpired:
        program.kill()
        program.wait()
    return delays


def quantile(values, q):
    values = sorted(values)
    return values[min(len(values) - 1, int(q * len(values)))] if values else 0


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    mazewalk = os.path.abspath(sys.argv[3]) if len(sys.argv) > 3 else os.path.join(build, "bin", "mazewalk")
    if shutil.which("Xvfb") is None:
        print("window tap: Xvfb is not installed; skipped")
        return
    if not os.path.exists(os.path.join(os.path.dirname(os.path.dirname(mazewalk)), "lib", "mazewalk",
                                       "mazewalk-window.so")):
        print("window tap: this build has no window display; skipped")
        return
    work = tempfile.mkdtemp(prefix="window_tap_")
    xvfb, display = start_xvfb()
    try:
        base = {k: v for k, v in os.environ.items() if not k.startswith("MAZEWALK_")}
        base.update(HOME=work, XDG_CONFIG_HOME=work, XDG_CACHE_HOME=work, XDG_RUNTIME_DIR=work, DISPLAY=display)
        base.pop("WAYLAND_DISPLAY", None)
        screen = Screen(display)
        ours, floor, our_medians, floor_medians = [], [], [], []
        for r in range(runs):
            order = [("ours", [mazewalk, "--video=window", os.path.join(build, "data")], screen.escape),
                     ("floor", [sys.executable, "-c", FLOOR, str(screen.quit)], screen.quit)]
            if r % 2 == 1:
                order.reverse()
            for name, command, quit_code in order:
                d = run(command, base, screen, quit_code)
                if not d:
                    continue
                (ours if name == "ours" else floor).extend(d)
                (our_medians if name == "ours" else floor_medians).append(statistics.median(d))
        screen.close()
    finally:
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)
    if not our_medians or not floor_medians:
        print("window tap: no run completed")
        return
    print(f"window tap to picture under Xvfb, 960x720, 35 f/s (min/median/max of {len(our_medians)} runs' medians; "
          f"median and p90 of {len(ours)} taps):")
    print(f"  ours:  {spread(our_medians, '%.1f')} ms; {quantile(ours, 0.5):.1f} ms, p90 {quantile(ours, 0.9):.1f} ms")
    print(f"  floor: {spread(floor_medians, '%.1f')} ms; {quantile(floor, 0.5):.1f} ms, "
          f"p90 {quantile(floor, 0.9):.1f} ms; ours/floor {quantile(ours, 0.5) / quantile(floor, 0.5):.2f}")


if __name__ == "__main__":
    main()
