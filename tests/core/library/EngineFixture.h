#pragma once

#include <gtest/gtest.h>

#include "core/instrument/VirtualD10.h"
#include "core/midi/MidiLink.h"
#include "core/synth/SynthMemory.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FakeMidiSystem.h"
#include "tests/support/ScriptedInstrument.h"
#include "tests/support/ScriptedPrompter.h"

namespace varnock::test {

// A link with both ports open on the fake MIDI system.
class LinkTest : public ::testing::Test {
  protected:
    LinkTest() {
        link.system = &midi;
        link.prompter = &prompter;
        link.clock = &clock;
    }
    void SetUp() override { ASSERT_EQ(OpenMidiPorts(link, ports), 0); }

    testing::FakeClock clock{1000};
    testing::FakeMidiSystem midi{clock};
    testing::ScriptedPrompter prompter;
    MidiPorts ports;
    MidiLink link;
    SynthMemory memory;
};

// ... with the scripted instrument behind it, for exact requests and faults.
class ScriptedLinkTest : public LinkTest {
  protected:
    testing::ScriptedInstrument instrument{midi, clock};
};

// ... with the virtual D-10 behind it, answering as the instrument does.
class VirtualD10LinkTest : public LinkTest {
  protected:
    VirtualD10LinkTest() {
        midi.onLongSent = [this](const testing::Bytes& message) {
            for (const VirtualD10::Message& reply : d10.Receive(message))
                midi.Deliver(reply);
        };
    }
    VirtualD10 d10;
};

} // namespace varnock::test
