#!/usr/bin/env python3
"""A full instrument read with `varnock-lib dump` against `varnock-vd10` over a
private JACK server (dummy driver, 64 frames a period, synchronous so that a
busy machine loses no events), against the wire time
of the bytes both ways: each request and each answer one after the other on
a MIDI cable. Runs the dump N times and reports the median wall time and its
ratio to the wire time and to the JACK bound, two periods a request. The
JACK client of varnock-lib opens inside the timed run, as a user's command
does. --no-timing: the virtual D-10 answers at once, as a device that needs
no pacing, and varnock-lib does not pace its requests. --rtmidi: each run
of varnock-lib is paired with a plain python-rtmidi client (JACK API)
asking for the same blocks, run right after it, and the medians' ratio is
reported (run it with the system's python3, which has python3-rtmidi).

Usage: bench/dump_over_jack.py [build dir] [runs] [--lib PROGRAM] [--no-timing] [--rtmidi]"""
import os
import signal
import statistics
import subprocess
import sys
import tempfile
import time

AREAS = ("TONE TEMP AREA,TONE MEMORY i01-i32,TONE MEMORY i33-i64,TIMBRE TEMP AREA,"
         "TIMBRE MEMORY bank A,TIMBRE MEMORY bank B,SYSTEM,PATCH TEMP AREA,"
         "PATCH MEMORY bank A,PATCH MEMORY bank B")
REQUEST_BYTES = 13
WIRE_US_PER_BYTE = 320
# One name for every run: JACK keeps a slot of its small server table per name.
SERVER = os.environ.get("VARNOCK_BENCH_SERVER", "varnock-bench")
PERIOD_S = 64 / 48000  # the dummy driver's default rate


def wait_for_ports(lib, env):
    for _ in range(100):
        ports = subprocess.run([lib, "ports"], env=env, capture_output=True, text=True)
        if "bench-d10:out" in ports.stdout and "bench-d10:in" in ports.stdout:
            return ports.stdout
        time.sleep(0.05)
    raise RuntimeError("the virtual D-10 did not appear on the JACK server")


def device_number(ports, direction, name):
    for line in ports.splitlines():
        words = line.split()
        if len(words) == 3 and words[0] == direction and words[2] == name:
            return words[1].rstrip(":")
    raise RuntimeError(f"no {direction} port {name}")


def one_run(lib, env, inp, out, path):
    if "--no-timing" in sys.argv:
        env = dict(env, VARNOCK_WIRE_TIMING="0")
    started = time.monotonic()
    done = subprocess.run([lib, "dump", path, "--in", inp, "--out", out, "--areas", AREAS],
                          env=env, capture_output=True, text=True, timeout=120)
    took = time.monotonic() - started
    if done.returncode != 0:
        raise RuntimeError(f"dump failed ({done.returncode}): {done.stderr[-300:]}")
    blocks = int(done.stderr.strip().splitlines()[-1].split()[1])  # "saved N blocks"
    answers = os.path.getsize(path)
    return took, (blocks * REQUEST_BYTES + answers) * WIRE_US_PER_BYTE / 1e6, blocks


def plain_run(env, path):
    """python-rtmidi's time for the blocks of the dump at path, on the server
    of env."""
    os.environ.update(env)
    import rtmidi  # pylint: disable=import-outside-toplevel
    from plain_rtmidi import blocks_of, rtmidi_dump  # pylint: disable=import-outside-toplevel
    return rtmidi_dump(rtmidi.API_UNIX_JACK, "bench-d10:out", "bench-d10:in", blocks_of(path),
                       settle=4 * PERIOD_S)


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    build = args[0] if args else "build"
    runs = int(args[1]) if len(args) > 1 else 5
    lib = os.path.join(build, "programs/varnock-lib/varnock-lib")
    if "--lib" in sys.argv:
        lib = sys.argv[sys.argv.index("--lib") + 1]
        args = [a for a in args if a != lib]
    vd10 = os.path.join(build, "programs/varnock-vd10/varnock-vd10")
    env = dict(os.environ, JACK_DEFAULT_SERVER=SERVER, JACK_NO_START_SERVER="1")
    server = subprocess.Popen(["jackd", "-n", SERVER, "-r", "-S", "-d", "dummy", "-p", "64"], env=env,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    instrument = None
    try:
        subprocess.run(["jack_wait", "-s", SERVER, "-w", "-t", "10"], env=env, check=True,
                       stdout=subprocess.DEVNULL)
        timing = ["--no-timing"] if "--no-timing" in sys.argv else []
        instrument = subprocess.Popen([vd10, "--api", "jack", "--port-name", "bench-d10"] + timing,
                                      env=env, stdout=subprocess.DEVNULL,
                                      stderr=subprocess.DEVNULL)
        ports = wait_for_ports(lib, env)
        inp = device_number(ports, "in", "bench-d10:out")
        out = device_number(ports, "out", "bench-d10:in")
        plains = []
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "dump.syx")
            results = []
            for _ in range(runs):
                results.append(one_run(lib, env, inp, out, path))
                if "--rtmidi" in sys.argv:
                    plains.append(plain_run(env, path))
        walls = [wall for wall, _, _ in results]
        _, wire, blocks = results[0]
        bound = blocks * 2 * PERIOD_S
        median = statistics.median(walls)
        print(f"wire time {wire:.3f} s, JACK bound {bound:.3f} s ({blocks} requests); "
              f"wall median {median:.3f} s (min {min(walls):.3f}, max {max(walls):.3f}, "
              f"{runs} runs); {median / wire:.3f} x the wire time, "
              f"{median / bound:.2f} x the JACK bound")
        if plains:
            plain = statistics.median(plains)
            print(f"python-rtmidi median {plain:.3f} s (min {min(plains):.3f}, "
                  f"max {max(plains):.3f}); varnock-lib / python-rtmidi {median / plain:.2f}")
    finally:
        for process in (instrument, server):
            if process is not None:
                process.send_signal(signal.SIGTERM)
                process.wait(timeout=10)


if __name__ == "__main__":
    main()
