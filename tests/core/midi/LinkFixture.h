/*
 * Gives the MIDI tests a link wired to fakes: a clock, a MIDI system on that clock, a scripted
 * instrument and a prompter. LinkFixture leaves the ports closed and OpenLinkFixture opens them in
 * SetUp, so a derived SetUp has to call it before using the link. The free functions build
 * messages and data to compare with.
 */
#pragma once

#include <gtest/gtest.h>

#include "core/midi/MidiLink.h"
#include "core/synth/SynthMemory.h"
#include "tests/support/DataSets.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FakeMidiSystem.h"
#include "tests/support/ScriptedInstrument.h"
#include "tests/support/ScriptedPrompter.h"

namespace varnock::testsupport {

// A link on the fake MIDI system with a scripted instrument behind it.
class LinkFixture : public ::testing::Test {
  protected:
    LinkFixture() {
        link_.system = &midi_;
        link_.prompter = &prompter_;
        link_.clock = &clock_;
    }

    // The long messages sent since the last call.
    std::vector<Bytes> TakeSent() {
        std::vector<Bytes> sent = midi_.LongSent();
        midi_.ClearSent();
        return sent;
    }

    // Order matters: midi_ is built with clock_ and instrument_ with both, and members are built
    // from the top down.
    FakeClock clock_{1000};
    FakeMidiSystem midi_{clock_};
    ScriptedInstrument instrument_{midi_, clock_};
    ScriptedPrompter prompter_;
    MidiPorts ports_;
    MidiLink link_;
    SynthMemory memory_;
};

// The same with both ports open.
class OpenLinkFixture : public LinkFixture {
  protected:
    void SetUp() override { ASSERT_EQ(OpenMidiPorts(link_, ports_), 0); }
};

inline Bytes DataSet(std::uint8_t device, SynthAddress address, const Bytes& data) {
    return HandDataSet(address, data, device);
}

// The size goes out as two 7-bit bytes, so it must stay below 16384: 152 is 0x01 0x18. For address
// 0x070000 the sum is 7 + 1 + 24 = 32 and the checksum 128 - 32 = 0x60; the outer % 128 turns 128
// into 0 when the sum is a multiple of 128.
inline Bytes RequestFor(std::uint8_t device, SynthAddress address, int size) {
    Bytes m{0xF0,
            0x41,
            device,
            0x16,
            0x11,
            static_cast<std::uint8_t>(address >> 16),
            static_cast<std::uint8_t>(address >> 8),
            static_cast<std::uint8_t>(address),
            0x00,
            static_cast<std::uint8_t>(size >> 7),
            static_cast<std::uint8_t>(size & 0x7F)};
    const unsigned sum = m[5] + m[6] + m[7] + m[9] + m[10];
    m.push_back(static_cast<std::uint8_t>((128 - sum % 128) % 128));
    m.push_back(0xF7);
    return m;
}

// Values stay within 7 bits and repeat after 128 bytes. The seed sets the first one: seed 3 gives
// 3 * 13 + 1 = 40 = 0x28.
inline Bytes Pattern(std::size_t n, unsigned seed) {
    Bytes bytes(n);
    for (std::size_t i = 0; i < n; ++i) {
        bytes[i] = static_cast<std::uint8_t>((i * 7 + seed * 13 + 1) & 0x7F);
    }
    return bytes;
}

} // namespace varnock::testsupport
