#include <gtest/gtest.h>

#include <algorithm>

#include "core/instrument/VirtualMidiSystem.h"
#include "core/midi/Clock.h"
#include "core/midi/MemoryTransfer.h"
#include "core/midi/MidiLink.h"
#include "core/midi/RequestData.h"
#include "core/midi/Snapshot.h"
#include "core/synth/SynthMemory.h"
#include "tests/support/ScriptedPrompter.h"

namespace varnock::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;

template <typename A> Bytes Of(const A& a) {
    return Bytes(std::begin(a), std::end(a));
}
Bytes Of(std::span<const std::uint8_t> s, std::size_t n) {
    return Bytes(s.begin(), s.begin() + n);
}

// The link against the built-in virtual D-10, answering from its own thread
// as a device on a cable would, without wire timing.
class VirtualInstrument : public ::testing::Test {
  protected:
    void Start(bool patchArea = true, SynthMode mode = SynthMode::MultiTimbral) {
        VirtualMidiOptions options;
        options.timing.enabled = false;
        options.instrument.patchAreaPresent = patchArea;
        options.instrument.mode = mode;
        midi = std::make_unique<VirtualMidiSystem>(options, clock);
        link.system = midi.get();
        link.prompter = &prompter;
        link.clock = &clock;
        ASSERT_EQ(OpenMidiPorts(link, ports), 0);
    }
    void TearDown() override {
        if (midi) {
            CloseInput(*midi, ports.in);
            CloseOutput(*midi, ports.out);
        }
    }
    template <typename F> decltype(auto) Instrument(F&& f) {
        midi->Device().WaitIdle();
        return midi->Device().With(std::forward<F>(f));
    }
    void SetMode(SynthMode mode) {
        Instrument([mode](VirtualD10& d) { d.SetMode(mode); });
    }

    SteadyClock clock;
    std::unique_ptr<VirtualMidiSystem> midi;
    ScriptedPrompter prompter;
    MidiPorts ports;
    MidiLink link;
    SynthMemory memory;
};

TEST_F(VirtualInstrument, TheFullReadMirrorsTheInstrument) {
    Start();
    ASSERT_EQ(ReadSynthMemory(link, memory, kReadAll, kAllTones), kTransferDone);
    EXPECT_TRUE(prompter.prompts().empty());
    EXPECT_TRUE(link.patchAreaPresent);
    Instrument([&](VirtualD10& d) {
        InstrumentMemory& m = d.Memory();
        EXPECT_EQ(Of(memory.systemArea), Of(m.Bytes(InstrumentArea::System), kSystemAreaSize));
        EXPECT_EQ(Of(memory.patchTemp), Of(m.Bytes(InstrumentArea::PatchTemp), kPatchRecordSize));
        for (int p = 0; p < kPartCount; ++p)
            EXPECT_EQ(Of(memory.partTimbres[p].bytes), Of(m.PartTimbre(p), kPartTimbreSize));
        for (int n = 0; n < kToneTempCount; ++n)
            EXPECT_EQ(Of(memory.toneTemps[n]), Of(m.ToneTemp(n), kToneRecordSize));
        for (int slot : {0, 77, 127}) {
            EXPECT_EQ(memory.timbreMemory[slot].toneGroup, m.TimbreSlot(slot)[0]);
            EXPECT_EQ(memory.timbreMemory[slot].toneNumber, m.TimbreSlot(slot)[1]);
            const auto patch = m.PatchSlot(slot);
            EXPECT_EQ(Of(memory.patchSummaries[slot].toneRefs),
                      Bytes(patch.begin() + 2, patch.begin() + 6));
            EXPECT_EQ(Bytes(memory.patchSummaries[slot].name.begin(),
                            memory.patchSummaries[slot].name.begin() + 16),
                      Bytes(patch.begin() + 21, patch.begin() + 37));
        }
        for (int t : {0, 31, 63}) {
            const auto tone = m.Tone(kGroupI, t);
            EXPECT_EQ(
                Bytes(memory.toneNames[128 + t].begin(), memory.toneNames[128 + t].begin() + 10),
                Bytes(tone.begin(), tone.begin() + 10));
        }
    });
}

TEST_F(VirtualInstrument, AnInstrumentWithoutPatchAreaIsProbedOnce) {
    Start(false);
    EXPECT_EQ(ReadSynthMemory(link, memory, kReadAll, kAllTones), kTransferDone);
    EXPECT_FALSE(link.patchAreaPresent);
    EXPECT_TRUE(prompter.prompts().empty());
}

TEST_F(VirtualInstrument, TheModeTestTellsTheModesApart) {
    Start(true, SynthMode::Performance);
    EXPECT_EQ(EnsureSynthMode(link, memory, SynthMode::MultiTimbral, nullptr, false),
              kTransferAborted);
    EXPECT_EQ(EnsureSynthMode(link, memory, SynthMode::Performance, nullptr, false), kTransferDone);

    prompter.onShow = [&](const Prompt&) { SetMode(SynthMode::MultiTimbral); };
    prompter.Answer(PromptButton::Ok);
    EXPECT_EQ(EnsureSynthMode(link, memory, SynthMode::MultiTimbral, nullptr, true), kTransferDone);
    ASSERT_EQ(prompter.prompts().size(), 1u);
    EXPECT_EQ(prompter.prompts()[0].text, "Set Synth to Multi-Timbral Mode");
    EXPECT_EQ(EnsureSynthMode(link, memory, SynthMode::MultiTimbral, nullptr, false),
              kTransferDone);
}

TEST_F(VirtualInstrument, CompareSwapsTheInstrumentToo) {
    Start();
    ASSERT_EQ(ReadSynthMemory(link, memory, kReadAll, kAllTones), kTransferDone);
    const Bytes original = Of(memory.systemArea);
    MultiSnapshot snapshot(link, memory);
    memory.systemArea[kSystemReverbTime] =
        static_cast<std::uint8_t>(memory.systemArea[kSystemReverbTime] ^ 1);
    SendByte(link, kSystemAreaStart + kSystemReverbTime, memory.systemArea[kSystemReverbTime]);
    const Bytes edited = Of(memory.systemArea);

    const auto instrumentSystem = [&] {
        return Instrument([](VirtualD10& d) {
            return Of(d.Memory().Bytes(InstrumentArea::System), kSystemAreaSize);
        });
    };
    snapshot.Exchange();
    EXPECT_EQ(Of(memory.systemArea), original);
    EXPECT_EQ(instrumentSystem(), original);
    snapshot.Exchange();
    EXPECT_EQ(Of(memory.systemArea), edited);
    EXPECT_EQ(instrumentSystem(), edited);
}

} // namespace
} // namespace varnock::testing
