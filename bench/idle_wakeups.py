#!/usr/bin/env python3
"""Wake-ups of the program while it has nothing to do: starts it on the virtual
D-10 (offscreen unless --x11), lets start-up settle, then counts for SECONDS the
system calls a thread wakes up through (poll, ppoll, nanosleep,
clock_nanosleep, futex) with strace, every thread included, and reports them
per second. A call that blocks for the whole window counts once.

Usage: bench/idle_wakeups.py [build dir] [seconds] [--x11]"""
import os
import re
import signal
import subprocess
import sys
import tempfile
import time

SET_UP = "[MIDI]\nSysExChannel=16\nMidiIn=0\nMidiOut=0\n"
SETTLE_S = 4
CALLS = "poll,ppoll,nanosleep,clock_nanosleep,futex"


def summary_counts(text):
    """{syscall: calls} from strace -c's table."""
    counts = {}
    for line in text.splitlines():
        fields = line.split()
        if len(fields) >= 5 and re.fullmatch(r"[\d.]+", fields[0]) and fields[-1] != "total":
            counts[fields[-1]] = int(fields[3])
    return counts


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    x11 = "--x11" in sys.argv
    build = args[0] if args else "build"
    seconds = float(args[1]) if len(args) > 1 else 10.0
    program = os.path.join(build, "programs", "varnock", "varnock")
    with tempfile.TemporaryDirectory() as config, tempfile.TemporaryDirectory() as runtime:
        os.chmod(runtime, 0o700)
        with open(os.path.join(config, "QUILLAN.INI"), "w") as ini:
            ini.write(SET_UP)
        env = dict(os.environ, VARNOCK_CONFIG_DIR=config, XDG_RUNTIME_DIR=runtime,
                   XDG_CONFIG_HOME=config)
        if not x11:
            env["QT_QPA_PLATFORM"] = "offscreen"
        run = subprocess.Popen([program], env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
        try:
            time.sleep(SETTLE_S)
            if run.poll() is not None:
                raise RuntimeError(f"the program ended during start-up: exit {run.returncode}")
            trace = subprocess.Popen(
                ["strace", "-f", "-c", "-e", f"trace={CALLS}", "-p", str(run.pid)],
                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
            time.sleep(seconds)
            trace.send_signal(signal.SIGINT)
            _, report = trace.communicate(timeout=30)
        finally:
            run.terminate()
            run.wait(timeout=30)
    counts = summary_counts(report)
    total = sum(counts.values())
    detail = ", ".join(f"{name} {n}" for name, n in sorted(counts.items())) or "none"
    platform = "xcb" if x11 else "offscreen"
    print(f"idle wake-ups ({platform}, {seconds:g} s): {total / seconds:.1f} a second "
          f"({total} calls: {detail}); target 0")


if __name__ == "__main__":
    main()
