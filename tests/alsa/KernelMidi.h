#pragma once

#include <string>

namespace varnock::testsupport {

// The devices of the kernel's snd-virmidi module in tools/alsa-vm.sh's
// machine: raw MIDI device N of card 0 is the other side of the sequencer
// port "VirMIDI 0-N", as a USB interface's cable is of its port.
std::string VirMidiDevice(int n);
std::string VirMidiPort(int n);

inline const std::string kVirMidi0Device = VirMidiDevice(0);
inline const std::string kVirMidi0Port = VirMidiPort(0);

// The serial MIDI interface of snd-serial-u16550 on the machine's spare
// UART (card 1): its raw device under a sequencer client of snd-seq-midi,
// as a USB interface's is.
inline const std::string kSerialDevice = "/dev/snd/midiC1D0";
inline const std::string kSerialPort = "Serial MIDI 1";

// Loads or removes a kernel module; empty when done, else modprobe's words.
std::string Modprobe(const std::string& module, bool remove);

} // namespace varnock::testsupport
