#!/usr/bin/env python3
"""Time from process start to the start-up box and to the main window painted,
on the virtual D-10 as a user gets it (answering at once), or with --paced as
slow as a real cable.
Runs the program N times (offscreen unless DISPLAY is given with --x11) and
reports the median and the spread.

With --beside PROGRAM (an X display needed) each round also starts PROGRAM,
another Qt program such as linguist, and both are timed the same way from
outside: from the start of the process to the X server mapping its main
window (ours: "Varnock - ...", the other: a top-level window whose title
holds --title TEXT, "Qt Linguist" by default). The ratio of the medians is
printed; the other program is ended once its window is up.

Usage: bench/startup_time.py [build dir] [runs] [--x11] [--paced]
                             [--beside PROGRAM [--title TEXT]]"""
import ctypes
import os
import re
import select
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

SET_UP = "[MIDI]\nSysExChannel=16\nMidiIn=0\nMidiOut=0\n"


def one_run(program, x11, paced):
    with tempfile.TemporaryDirectory() as config, tempfile.TemporaryDirectory() as runtime:
        os.chmod(runtime, 0o700)
        with open(os.path.join(config, "QUILLAN.INI"), "w") as ini:
            ini.write(SET_UP)
        env = dict(os.environ, VARNOCK_CONFIG_DIR=config, XDG_RUNTIME_DIR=runtime,
                   VARNOCK_STARTUP_PROBE="1")
        env.pop("VARNOCK_WIRE_TIMING", None)
        if paced:
            env["VARNOCK_WIRE_TIMING"] = "1"
        if not x11:
            env["QT_QPA_PLATFORM"] = "offscreen"
        started = time.monotonic_ns()
        done = subprocess.run([program], env=env, capture_output=True, text=True, timeout=60)
        stamps = {}
        for line in done.stdout.splitlines():
            what, _, ns = line.partition(" ")
            if what in ("box", "shown"):
                stamps[what] = (int(ns) - started) / 1e6
        if len(stamps) < 2:
            raise RuntimeError(f"no 'box' and 'shown' lines; exit {done.returncode}: "
                               f"{done.stderr[-400:]}")
        return stamps["box"], stamps["shown"]


class MapWatcher:
    """Notes when the X server maps a top-level window whose name matches."""
    MAP_NOTIFY = 19
    SUBSTRUCTURE_NOTIFY_MASK = 1 << 19

    def __init__(self):
        self.x = ctypes.cdll.LoadLibrary("libX11.so.6")
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
        self.x.XFetchName.argtypes = [ctypes.c_void_p, ctypes.c_ulong,
                                      ctypes.POINTER(ctypes.c_char_p)]
        self.x.XPending.argtypes = [ctypes.c_void_p]
        self.x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
        self.x.XConnectionNumber.argtypes = [ctypes.c_void_p]
        self.x.XFlush.argtypes = [ctypes.c_void_p]
        self.display = self.x.XOpenDisplay(None)
        if not self.display:
            raise RuntimeError("no X display (set DISPLAY)")
        root = self.x.XDefaultRootWindow(self.display)
        self.x.XSelectInput(self.display, root, self.SUBSTRUCTURE_NOTIFY_MASK)
        self.x.XFlush(self.display)
        self.fd = self.x.XConnectionNumber(self.display)
        self.event = (ctypes.c_long * 24)()

    def drain(self):
        while self.x.XPending(self.display):
            self.x.XNextEvent(self.display, self.event)

    def name(self, window):
        text = ctypes.c_char_p()
        if self.x.XFetchName(self.display, window, ctypes.byref(text)) and text.value:
            return text.value.decode("utf-8", "replace")
        return ""

    def wait(self, pattern, process, timeout_s=30):
        """The monotonic time in ns when a window named like pattern was mapped."""
        until = time.monotonic() + timeout_s
        while time.monotonic() < until and process.poll() is None:
            select.select([self.fd], [], [], 0.05)
            while self.x.XPending(self.display):
                self.x.XNextEvent(self.display, self.event)
                now = time.monotonic_ns()
                # XMapEvent: type, serial, send_event, display, event, window
                if self.event[0] & 0xFFFFFFFF == self.MAP_NOTIFY:
                    if re.search(pattern, self.name(self.event[5])):
                        return now
        raise RuntimeError(f"no window like {pattern!r} was mapped")


def time_to_window(argv, env, pattern, watcher, keep_running):
    watcher.drain()
    started = time.monotonic_ns()
    process = subprocess.Popen(argv, env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    try:
        mapped = watcher.wait(pattern, process)
    finally:
        if not keep_running:
            process.terminate()
        process.wait(timeout=30)
    return (mapped - started) / 1e6


def ours_to_window(program, paced, watcher):
    with tempfile.TemporaryDirectory() as config, tempfile.TemporaryDirectory() as runtime:
        os.chmod(runtime, 0o700)
        with open(os.path.join(config, "QUILLAN.INI"), "w") as ini:
            ini.write(SET_UP)
        env = dict(os.environ, VARNOCK_CONFIG_DIR=config, XDG_RUNTIME_DIR=runtime,
                   VARNOCK_STARTUP_PROBE="1", QT_QPA_PLATFORM="xcb")
        env.pop("VARNOCK_WIRE_TIMING", None)
        if paced:
            env["VARNOCK_WIRE_TIMING"] = "1"
        # The probe ends the run once the window has painted.
        return time_to_window([program], env, r"^Varnock - ", watcher, keep_running=True)


def other_to_window(program, title, watcher):
    with tempfile.TemporaryDirectory() as home, tempfile.TemporaryDirectory() as runtime:
        os.chmod(runtime, 0o700)
        env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                   XDG_RUNTIME_DIR=runtime, QT_QPA_PLATFORM="xcb")
        return time_to_window([program], env, re.escape(title), watcher, keep_running=False)


def beside(program, other, title, runs, paced):
    other_path = shutil.which(other) or other
    watcher = MapWatcher()
    ours_to_window(program, paced, watcher)  # warm the file caches
    other_to_window(other_path, title, watcher)
    ours, theirs = [], []
    for _ in range(runs):
        ours.append(ours_to_window(program, paced, watcher))
        theirs.append(other_to_window(other_path, title, watcher))
    timing = "paced" if paced else "at once"
    print(f"start to main window mapped, varnock ({timing}, {runs} rounds): {spread(ours)}")
    print(f"start to main window mapped, {os.path.basename(other_path)} "
          f"(same rounds): {spread(theirs)}")
    print(f"ratio of the medians: {statistics.median(ours) / statistics.median(theirs):.2f}; "
          "target 1.5")


def spread(times):
    times = sorted(times)
    return (f"median {statistics.median(times):.1f} ms, min {times[0]:.1f} ms, "
            f"max {times[-1]:.1f} ms")


def option_value(name, default):
    if name in sys.argv:
        at = sys.argv.index(name)
        if at + 1 < len(sys.argv):
            return sys.argv[at + 1]
    return default


def main():
    valued = {"--beside", "--title"}
    args = [a for i, a in enumerate(sys.argv[1:], 1)
            if not a.startswith("--") and sys.argv[i - 1] not in valued]
    x11 = "--x11" in sys.argv
    paced = "--paced" in sys.argv
    build = args[0] if args else "build"
    runs = int(args[1]) if len(args) > 1 else 15
    program = os.path.join(build, "programs", "varnock", "varnock")
    other = option_value("--beside", None)
    if other:
        beside(program, other, option_value("--title", "Qt Linguist"), runs, paced)
        return
    one_run(program, x11, paced)  # warm the file cache
    runs_done = [one_run(program, x11, paced) for _ in range(runs)]
    platform = "xcb" if x11 else "offscreen"
    timing = "paced" if paced else "at once"
    print(f"start-up box painted ({platform}, {timing}, {runs} runs): "
          f"{spread(box for box, _ in runs_done)}")
    print(f"start-up to main window painted ({platform}, {timing}, {runs} runs): "
          f"{spread(shown for _, shown in runs_done)}; target 400 ms")


if __name__ == "__main__":
    main()
