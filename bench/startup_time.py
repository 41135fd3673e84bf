#!/usr/bin/env python3
"""Time from process start to the start-up box and to the main window painted,
on the virtual D-10 as a user gets it (answering at once), or with --paced as
slow as a real cable.
Runs the program N times (offscreen unless DISPLAY is given with --x11) and
reports the median and the spread.

Usage: bench/startup_time.py [build dir] [runs] [--x11] [--paced]"""
import os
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


def spread(times):
    times = sorted(times)
    return (f"median {statistics.median(times):.1f} ms, min {times[0]:.1f} ms, "
            f"max {times[-1]:.1f} ms")


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    x11 = "--x11" in sys.argv
    paced = "--paced" in sys.argv
    build = args[0] if args else "build"
    runs = int(args[1]) if len(args) > 1 else 15
    program = os.path.join(build, "programs", "varnock", "varnock")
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
