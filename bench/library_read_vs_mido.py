#!/usr/bin/python3
"""Parse throughput of the library readers against mido on the same files.

Runs the Google Benchmark program library_read_bench, which writes a 50 MB
.syx and .mid of tone data sets into a folder and times ReadExclusiveFile and
ReadMidiFile on them (without and with a display list), then times Debian's
python3-mido reading the same two files, and prints MB/s (10^6 bytes) and the
ratios. Usage: bench/library_read_vs_mido.py BUILD/bench/library_read_bench
"""

import json
import os
import subprocess
import sys
import tempfile
import time

import mido


def best_of(runs, action):
    best = None
    for _ in range(runs):
        start = time.perf_counter()
        result = action()
        elapsed = time.perf_counter() - start
        best = elapsed if best is None else min(best, elapsed)
    return best, result


def main():
    bench = sys.argv[1]
    runs = int(os.environ.get("MIDO_RUNS", "2"))
    with tempfile.TemporaryDirectory() as folder:
        env = dict(os.environ, VARNOCK_BENCH_DIR=folder)
        out = subprocess.run([bench, "--benchmark_format=json", "--benchmark_repetitions=3",
                              "--benchmark_report_aggregates_only=true"],
                             env=env, capture_output=True, text=True, check=True).stdout
        ours = {}
        for b in json.loads(out)["benchmarks"]:
            if b.get("aggregate_name") == "median":
                ours[b["run_name"]] = b
        syx = os.path.join(folder, "tones.syx")
        mid = os.path.join(folder, "tones.mid")
        mido_syx, messages = best_of(runs, lambda: mido.read_syx_file(syx))
        mido_mid, song = best_of(runs, lambda: mido.MidiFile(mid))
        sizes = {"syx": os.path.getsize(syx), "mid": os.path.getsize(mid)}
        counts = {"syx": len(messages),
                  "mid": sum(1 for e in song.tracks[0] if e.type == "sysex")}
        mido_rate = {"syx": sizes["syx"] / mido_syx / 1e6, "mid": sizes["mid"] / mido_mid / 1e6}

    print("file   size        data sets  reader                       MB/s    x mido")
    for kind, name in (("syx", "BM_ReadExclusiveFile"), ("mid", "BM_ReadMidiFile")):
        for display in (0, 1):
            b = ours["%s/display:%d" % (name, display)]
            rate = b["bytes_per_second"] / 1e6
            label = "%s%s" % (name[3:], " + display" if display else "")
            print("%-5s  %-10d  %-9d  %-27s %7.1f  %7.1f" % (
                kind, sizes[kind], int(b["data_sets"]), label, rate, rate / mido_rate[kind]))
        print("%-5s  %-10d  %-9d  %-27s %7.2f" % (
            kind, sizes[kind], counts[kind], "mido (reference)", mido_rate[kind]))
        print("       heap in use after a read: %.1f MB (%.1f MB with the display) for %.1f MB of data" % (
            ours["%s/display:0" % name]["heap_MB"], ours["%s/display:1" % name]["heap_MB"],
            ours["%s/display:0" % name]["library_MB"]))


if __name__ == "__main__":
    main()
