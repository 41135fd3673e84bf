"""The peer the dump benchmarks measure varnock-lib against: a plain
python-rtmidi client that asks for the same blocks one after the other,
each answer awaited whole, its ports opened inside the timed run as
varnock-lib opens its own."""
import os
import threading
import time

import rtmidi


def blocks_of(path):
    """(address bytes, size) of every data set in a .syx, in order."""
    data = open(path, "rb").read()
    blocks = []
    start = 0
    while (start := data.find(b"\xf0", start)) >= 0:
        end = data.index(b"\xf7", start)
        message = data[start:end + 1]
        blocks.append((message[5:8], len(message) - 10))
        start = end + 1
    return blocks


def request(address, size):
    body = bytes(address) + bytes([size >> 14 & 0x7F, size >> 7 & 0x7F, size & 0x7F])
    return [0xF0, 0x41, 0x10, 0x16, 0x11, *body, (128 - sum(body) % 128) % 128, 0xF7]


def rtmidi_dump(api, source, destination, blocks, settle=0.0):
    """Seconds for the requests of blocks, from the port named source
    (answers) to the one named destination (requests), settle seconds after
    the ports open."""
    started = time.monotonic()
    # Client names of its own: JACK names a client's socket after the name
    # alone, so another run's RtMidi clients on another server would clash.
    midi_in = rtmidi.MidiIn(api, name=f"bench-in-{os.getpid()}")
    midi_out = rtmidi.MidiOut(api, name=f"bench-out-{os.getpid()}")
    midi_in.ignore_types(sysex=False)
    port_in = next(i for i, n in enumerate(midi_in.get_ports()) if source in n)
    port_out = next(i for i, n in enumerate(midi_out.get_ports()) if destination in n)
    answered = threading.Event()
    midi_in.set_callback(lambda event, _: answered.set() if event[0][-1] == 0xF7 else None)
    midi_in.open_port(port_in)
    midi_out.open_port(port_out)
    # A JACK connection carries messages from the next cycle on; varnock-lib
    # waits for that too.
    time.sleep(settle)
    for address, size in blocks:
        answered.clear()
        midi_out.send_message(request(address, size))
        if not answered.wait(2.0):
            raise RuntimeError(f"python-rtmidi: no answer at {address.hex()}")
    took = time.monotonic() - started
    midi_in.close_port()
    midi_out.close_port()
    return took
