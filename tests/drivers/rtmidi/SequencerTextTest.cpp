#include "drivers/rtmidi/SequencerText.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace varnock {
namespace {

struct NameCase {
    const char* rtMidi;
    const char* shown;
};

// RtMidi joins client and port names and puts the numbers last; aconnect -l
// and aplaymidi -l lead with the numbers.
TEST(SequencerText, PortNamesReadAsTheSequencersOwnTools) {
    const NameCase cases[] = {
        {"Midi Through:Midi Through Port-0 14:0", "14:0 Midi Through Port-0"},
        {"UM-ONE:UM-ONE MIDI 1 24:0", "24:0 UM-ONE MIDI 1"},
        {"FLUID Synth (4711):Synth input port (4711:0) 128:0",
         "128:0 FLUID Synth (4711):Synth input port (4711:0)"},
        {"Varnock:in 129:1", "129:1 Varnock:in"},
        {"no numbers here", "no numbers here"},
        {"Client:Port 14:x", "Client:Port 14:x"},
        {"", ""},
    };
    for (const NameCase& c : cases) {
        EXPECT_EQ(SequencerPortName(c.rtMidi), c.shown) << c.rtMidi;
    }
}

// errno as the ALSA call behind RtMidi's error left it.
TEST(SequencerText, AFailedOpenIsExplainedInTheSystemsWords) {
    EXPECT_EQ(SequencerFailure(false, EBUSY), "Device or resource busy");
    EXPECT_EQ(SequencerFailure(false, EPERM), "Operation not permitted");
    EXPECT_EQ(SequencerFailure(false, 0), "");
    EXPECT_EQ(SequencerFailure(true, EBUSY), "No such ALSA sequencer port");
    EXPECT_EQ(SequencerFailure(true, 0), "No such ALSA sequencer port");
}

} // namespace
} // namespace varnock
