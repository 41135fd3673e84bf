#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "core/instrument/VirtualD10.h"
#include "core/midi/MidiLink.h"
#include "core/synth/SynthMemory.h"
#include "tests/support/Bytes.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FakeMidiSystem.h"
#include "tests/support/ScriptedInstrument.h"
#include "tests/support/ScriptedPrompter.h"

namespace varnock::testsupport {

// The link on the fake MIDI system with a scripted prompter, its ports not
// yet open. Time moves only when a wait pauses.
class LinkFixture : public ::testing::Test {
  protected:
    // The long messages sent since the last call.
    std::vector<Bytes> TakeSent() {
        std::vector<Bytes> sent = midi_.LongSent();
        midi_.ClearSent();
        return sent;
    }

    FakeClock clock_{1000};
    FakeMidiSystem midi_{clock_};
    ScriptedPrompter prompter_;
    MidiPorts ports_;
    MidiLink link_{ports_, midi_, clock_, prompter_};
    SynthMemory memory_;
};

// ... with both ports open.
class OpenLinkFixture : public LinkFixture {
  protected:
    void SetUp() override { ASSERT_EQ(OpenMidiPorts(link_), 0); }
};

// ... with the scripted instrument behind it, for exact requests and faults.
class ScriptedLinkFixture : public OpenLinkFixture {
  protected:
    ScriptedInstrument instrument_{midi_, clock_};
};

// ... with the virtual D-10 behind it, answering as the instrument does.
class VirtualD10LinkFixture : public OpenLinkFixture {
  protected:
    VirtualD10LinkFixture() {
        midi_.onLongSent = [this](const Bytes& message) {
            for (const VirtualD10::Message& reply : d10_.Receive(message)) {
                midi_.Deliver(reply);
            }
        };
    }

    VirtualD10 d10_;
};

} // namespace varnock::testsupport
