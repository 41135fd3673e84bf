#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "core/instrument/VirtualMidiSystem.h"
#include "core/midi/Clock.h"
#include "core/midi/MemoryTransfer.h"
#include "core/midi/MidiLink.h"
#include "core/synth/SynthMemory.h"
#include "tests/support/ScriptedPrompter.h"

namespace varnock::testsupport {

// A link to the built-in virtual D-10, which applies every data set as the
// instrument would, and the image read from it.
class VirtualLinkTest : public ::testing::Test {
  protected:
    void SetUp() override {
        VirtualMidiOptions options;
        options.timing.enabled = false;
        midi_ = std::make_unique<VirtualMidiSystem>(options, clock_);
        link_ = std::make_unique<MidiLink>(ports_, *midi_, clock_, prompter_);
        ASSERT_EQ(OpenMidiPorts(*link_), 0);
        ASSERT_EQ(ReadSynthMemory(*link_, memory_, kReadAll, kAllTones), TransferStatus::Done);
    }
    void TearDown() override {
        CloseInput(*midi_, ports_.in);
        CloseOutput(*midi_, ports_.out);
    }

    SteadyClock clock_;
    std::unique_ptr<VirtualMidiSystem> midi_;
    ScriptedPrompter prompter_;
    MidiPorts ports_;
    std::unique_ptr<MidiLink> link_;
    SynthMemory memory_;
};

} // namespace varnock::testsupport
