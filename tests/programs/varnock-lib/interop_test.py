#!/usr/bin/python3
"""Files written by varnock-lib convert must read back in common MIDI tools:
mido (Debian's python3-mido) and, when installed, midicsv."""

import os
import shutil
import subprocess
import sys
import tempfile

SKIP = 77

try:
    import mido
except ImportError:
    print("SKIP: python3-mido is not installed")
    sys.exit(SKIP)


def data_set(address, data, device=0x10):
    body = [(address >> 16) & 0x7F, (address >> 8) & 0x7F, address & 0x7F] + list(data)
    checksum = (128 - sum(body) % 128) % 128
    return bytes([0xF0, 0x41, device, 0x16, 0x12] + body + [checksum, 0xF7])


def messages_of(syx):
    """Splits a .syx into its F0..F7 messages; fails on anything else."""
    out, i = [], 0
    while i < len(syx):
        assert syx[i] == 0xF0, "byte %d is not the start of a message" % i
        end = syx.index(0xF7, i)
        assert all(b < 0x80 for b in syx[i + 1:end]), "status byte inside a message"
        out.append(syx[i:end + 1])
        i = end + 1
    return out


def run(tool, *args):
    result = subprocess.run([tool, *args], capture_output=True, text=True)
    assert result.returncode == 0, "%s failed: %s" % (" ".join(args), result.stderr)


def check(tool, folder):
    tone = bytes(b"Interop 1 ") + bytes(i % 128 for i in range(236))
    messages = [
        data_set(0x100000, range(50)),
        data_set(0x080000, tone),
        data_set(0x030000, range(16)),
        data_set(0x030400, bytes(21) + b"A patch name    " + bytes(1)),
        data_set(0x090000, (i * 3 % 128 for i in range(256))),
    ]
    source = os.path.join(folder, "in.syx")
    with open(source, "wb") as f:
        f.write(b"".join(messages))
    mid = os.path.join(folder, "out.mid")
    syx = os.path.join(folder, "out.syx")
    back = os.path.join(folder, "back.syx")
    comment = "Interop test"
    run(tool, "convert", source, mid, "--comment", comment)
    run(tool, "convert", source, syx)
    run(tool, "convert", mid, back)

    # .syx: a plain series of complete messages, the same as went in.
    with open(syx, "rb") as f:
        written = f.read()
    assert messages_of(written) == messages, ".syx messages differ"
    assert [bytes(m.bytes()) for m in mido.read_syx_file(syx)] == messages
    with open(back, "rb") as f:
        assert f.read() == written, ".mid back to .syx changed the data"

    # .mid in mido: one format-0 track, the comment, every sysex intact.
    song = mido.MidiFile(mid)
    assert song.type == 0 and len(song.tracks) == 1 and song.ticks_per_beat == 120
    events = list(song.tracks[0])
    sysex = [bytes(e.bytes()) for e in events if e.type == "sysex"]
    assert sysex == messages, "mido sees other sysex events"
    assert events[0].type == "track_name" and events[0].name == comment
    assert events[-2].type == "text" and "Varnock" in events[-2].text
    assert events[-1].type == "end_of_track"
    assert all(e.time == 0 for e in events)

    # .mid in midicsv: the same sysex bytes after F0.
    if shutil.which("midicsv") is None:
        print("note: midicsv not installed, checked with mido only")
        return
    csv = subprocess.run(["midicsv", mid], capture_output=True, text=True, check=True).stdout
    rows = [[field.strip() for field in line.split(",")] for line in csv.splitlines()]
    seen = [bytes(int(x) for x in row[4:]) for row in rows if row[2] == "System_exclusive"]
    assert [int(row[3]) for row in rows if row[2] == "System_exclusive"] == [
        len(m) - 1 for m in messages]
    assert seen == [m[1:] for m in messages], "midicsv sees other sysex bytes"


def main():
    tool = sys.argv[1]
    with tempfile.TemporaryDirectory() as folder:
        check(tool, folder)
    print("ok")


if __name__ == "__main__":
    main()
