#!/usr/bin/env python3
"""A whole instrument read with `varnock-lib dump` over the ALSA sequencer, with
`varnock-vd10 --rawmidi` behind the port "VirMIDI 0-0" as a D-10 behind a USB
interface, against the wire time of the bytes both ways and against a plain
python-rtmidi client that asks for the same blocks one after the other in the
same machine. Needs the kernel's sequencer and snd-virmidi, so it runs inside
tools/alsa-vm.sh's virtual machine:

    tools/alsa-vm.sh -- /usr/bin/python3 bench/dump_over_alsa.py build [runs] [--no-timing]

--no-timing: the virtual D-10 answers at once and varnock-lib does not pace
its requests, so what is left is the programs' own time."""
import os
import signal
import statistics
import subprocess
import sys
import tempfile
import time

import rtmidi

from dump_over_jack import AREAS, REQUEST_BYTES, WIRE_US_PER_BYTE
from plain_rtmidi import blocks_of, rtmidi_dump

PORT = "VirMIDI 0-0"
RAW_DEVICE = "/dev/snd/midiC0D0"


def device(ports, direction):
    """varnock-lib's number of the port ("in  1: 16:0 VirMIDI 0-0")."""
    for line in ports.splitlines():
        if line.startswith(direction + " ") and line.endswith(" " + PORT):
            return line.split()[1].rstrip(":")
    raise RuntimeError(f"no {direction} port {PORT} in:\n{ports}")


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    build = args[0] if args else "build"
    runs = int(args[1]) if len(args) > 1 else 3
    untimed = "--no-timing" in sys.argv
    lib = os.path.join(build, "programs/varnock-lib/varnock-lib")
    vd10 = os.path.join(build, "programs/varnock-vd10/varnock-vd10")
    env = dict(os.environ, VARNOCK_WIRE_TIMING="0") if untimed else dict(os.environ)
    instrument = subprocess.Popen([vd10, "--rawmidi", RAW_DEVICE] + (["--no-timing"] if untimed else []),
                                  stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    try:
        if instrument.stdout.readline().strip() != "ready":
            raise RuntimeError("varnock-vd10 did not start on " + RAW_DEVICE)
        ports = subprocess.run([lib, "ports"], capture_output=True, text=True).stdout
        inp = device(ports, "in")
        out = device(ports, "out")
        walls = []
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "dump.syx")
            for _ in range(runs):
                started = time.monotonic()
                done = subprocess.run([lib, "dump", path, "--in", inp, "--out", out, "--areas", AREAS],
                                      env=env, capture_output=True, text=True, timeout=300)
                walls.append(time.monotonic() - started)
                if done.returncode != 0:
                    raise RuntimeError(f"dump failed ({done.returncode}): {done.stderr[-300:]}")
            blocks = blocks_of(path)
            wire = (len(blocks) * REQUEST_BYTES + os.path.getsize(path)) * WIRE_US_PER_BYTE / 1e6
        plain = statistics.median(rtmidi_dump(rtmidi.API_LINUX_ALSA, PORT, PORT, blocks)
                                  for _ in range(runs))
        median = statistics.median(walls)
        print(f"{len(blocks)} blocks over the ALSA sequencer{' untimed' if untimed else ''}: "
              f"wire time {wire:.3f} s; varnock-lib median {median:.3f} s "
              f"(min {min(walls):.3f}, max {max(walls):.3f}, {runs} runs), {median / wire:.3f} x "
              f"the wire time; python-rtmidi median {plain:.3f} s, {plain / wire:.3f} x the wire "
              f"time; varnock-lib / python-rtmidi {median / plain:.2f}")
    finally:
        instrument.send_signal(signal.SIGTERM)
        instrument.wait(timeout=10)


if __name__ == "__main__":
    main()
