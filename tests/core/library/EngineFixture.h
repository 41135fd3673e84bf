#pragma once

#include <gtest/gtest.h>

#include "core/instrument/VirtualD10.h"
#include "core/midi/MidiLink.h"
#include "core/synth/SynthMemory.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FakeMidiSystem.h"
#include "tests/support/ScriptedInstrument.h"
#include "tests/support/ScriptedPrompter.h"

namespace varnock::testsupport {

// A link with both ports open on the fake MIDI system.
class LinkTest : public ::testing::Test {
  protected:
    LinkTest() {
        link_.system = &midi_;
        link_.prompter = &prompter_;
        link_.clock = &clock_;
    }
    void SetUp() override { ASSERT_EQ(OpenMidiPorts(link_, ports_), 0); }

    testsupport::FakeClock clock_{1000};
    testsupport::FakeMidiSystem midi_{clock_};
    testsupport::ScriptedPrompter prompter_;
    MidiPorts ports_;
    MidiLink link_;
    SynthMemory memory_;
};

// ... with the scripted instrument behind it, for exact requests and faults.
class ScriptedLinkTest : public LinkTest {
  protected:
    testsupport::ScriptedInstrument instrument_{midi_, clock_};
};

// ... with the virtual D-10 behind it, answering as the instrument does.
class VirtualD10LinkTest : public LinkTest {
  protected:
    VirtualD10LinkTest() {
        midi_.onLongSent = [this](const testsupport::Bytes& message) {
            for (const VirtualD10::Message& reply : d10_.Receive(message)) {
                midi_.Deliver(reply);
            }
        };
    }
    VirtualD10 d10_;
};

} // namespace varnock::testsupport
