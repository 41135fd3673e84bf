#!/usr/bin/env python3
"""The virtual D-10's sound live over JACK: starts a private JACK server
(dummy driver, 48 kHz, 64 frames a period), `varnock-vd10 --audio jack`
on it, and sound_jack_probe, which times NOTES single note-ons from the
MIDI event's frame to the first frame that is not silent at the audio
ports, then keeps all 32 partials playing for SECONDS in 30-second turns
with as long a silence beside it, and counts for each the xruns the server
reports and the cycles the graph finished after the next one was due. The
silent turns are the peer: the dummy driver's timer on a busy machine
reports xruns of its own. --wire-timing keeps the instrument's MIDI cable pace (a
note-on then takes about 1 ms to come in); by default it takes messages at
once, as they come over JACK.

Usage: bench/sound_over_jack.py [build dir] [NOTES] [SECONDS] [--wire-timing]
The issue's run: bench/sound_over_jack.py build 1000 600 (about 21 minutes)
The server runs with real-time scheduling (-R), as JACK is meant to."""
import os
import subprocess
import sys
import tempfile

SERVER = f"sound-bench-{os.getpid()}"
PORT_NAME = "bench-d10"


def wait_for_ready(process, log):
    line = process.stdout.readline()
    if line.strip() != "ready":
        log.seek(0)
        raise RuntimeError(f"varnock-vd10 did not start: {log.read()[-500:]}")


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    build = args[0] if args else "build"
    notes = args[1] if len(args) > 1 else "200"
    seconds = args[2] if len(args) > 2 else "10"
    vd10 = os.path.join(build, "programs/varnock-vd10/varnock-vd10")
    probe = os.path.join(build, "bench/sound_jack_probe")
    env = dict(os.environ, JACK_DEFAULT_SERVER=SERVER, JACK_NO_START_SERVER="1")
    server = subprocess.Popen(["jackd", "-n", SERVER, "-R", "-d", "dummy", "-r", "48000",
                               "-p", "64"], env=env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
    instrument = None
    log = tempfile.TemporaryFile(mode="w+")
    try:
        subprocess.run(["jack_wait", "-s", SERVER, "-w", "-t", "20"], env=env, check=True,
                       stdout=subprocess.DEVNULL)
        timing = [] if "--wire-timing" in sys.argv else ["--no-timing"]
        instrument = subprocess.Popen(
            [vd10, "--api", "jack", "--port-name", PORT_NAME, "--audio", "jack",
             "--no-connect"] + timing,
            env=env, stdout=subprocess.PIPE, stderr=log, text=True, start_new_session=True)
        wait_for_ready(instrument, log)
        print(f"varnock-vd10 {' '.join(timing) or '(wire timing)'}, jackd dummy 48 kHz / 64")
        done = subprocess.run([probe, f"{PORT_NAME}:in", notes, seconds], env=env, text=True,
                              capture_output=True, timeout=2 * float(seconds) + 900)
        sys.stdout.write(done.stdout)
        sys.stderr.write(done.stderr)
        if instrument.poll() is not None:
            log.seek(0)
            print(f"varnock-vd10 ended early ({instrument.returncode}): {log.read()[-500:]}")
            return 1
        return done.returncode
    finally:
        if instrument is not None:
            instrument.terminate()
            instrument.wait(timeout=10)
        server.terminate()
        server.wait(timeout=10)


if __name__ == "__main__":
    sys.exit(main())
