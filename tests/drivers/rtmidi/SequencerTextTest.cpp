/*
 * Pins the wording shown to the user for RtMidi port names and for failed opens. One case runs a
 * table of names through SequencerPortName, then reads the client number out of some of the same
 * names with SequencerClient; the other gives SequencerFailure a flag and an errno and compares
 * the sentence that comes back.
 */
#include "drivers/rtmidi/SequencerText.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace varnock {
namespace {

struct NameCase {
    const char* rtMidi;
    // True drops the client name and its colon, false keeps them; the VirMIDI row stands twice to
    // show both.
    bool kernelClient;
    const char* shown;
};

// RtMidi joins client and port names and puts the numbers last; aconnect -l
// leads with the numbers.
TEST(SequencerText, PortNamesReadAsTheSequencersOwnTools) {
    const NameCase cases[] = {
        {"Midi Through:Midi Through Port-0 14:0", true, "14:0 Midi Through Port-0"},
        {"UM-ONE:UM-ONE MIDI 1 24:0", true, "24:0 UM-ONE MIDI 1"},
        {"Virtual Raw MIDI 0-0:VirMIDI 0-0 20:0", true, "20:0 VirMIDI 0-0"},
        {"Virtual Raw MIDI 0-0:VirMIDI 0-0 20:0", false, "20:0 Virtual Raw MIDI 0-0:VirMIDI 0-0"},
        {"FLUID Synth (4711):Synth input port (4711:0) 128:0", false,
         "128:0 FLUID Synth (4711):Synth input port (4711:0)"},
        {"Varnock:in 129:1", false, "129:1 Varnock:in"},
        {"Virtual D-10:Virtual D-10 129:0", false, "129:0 Virtual D-10"},
        {"no numbers here", true, "no numbers here"},
        {"Client:Port 14:x", true, "Client:Port 14:x"},
        {"", false, ""},
    };
    for (const NameCase& c : cases) {
        EXPECT_EQ(SequencerPortName(c.rtMidi, c.kernelClient), c.shown) << c.rtMidi;
    }
    EXPECT_EQ(SequencerClient("Virtual Raw MIDI 0-0:VirMIDI 0-0 20:0"), 20);
    EXPECT_EQ(SequencerClient("Varnock:in 129:1"), 129);
    // The x in 14:x spoils the number pair, so the result is -1, as for an empty name.
    EXPECT_EQ(SequencerClient("Client:Port 14:x"), -1);
    EXPECT_EQ(SequencerClient(""), -1);
}

// errno as the ALSA call behind RtMidi's error left it.
TEST(SequencerText, AFailedOpenIsExplainedInTheSystemsWords) {
    EXPECT_EQ(SequencerFailure(false, EBUSY), "Device or resource busy");
    // EAGAIN is given the text of EBUSY, not its own.
    EXPECT_EQ(SequencerFailure(false, EAGAIN), "Device or resource busy");
    EXPECT_EQ(SequencerFailure(false, EPERM), "Operation not permitted");
    EXPECT_EQ(SequencerFailure(false, 0), "");
    // The flag outranks errno: even EBUSY is not mentioned.
    EXPECT_EQ(SequencerFailure(true, EBUSY), "No such ALSA sequencer port");
    EXPECT_EQ(SequencerFailure(true, 0), "No such ALSA sequencer port");
}

} // namespace
} // namespace varnock
