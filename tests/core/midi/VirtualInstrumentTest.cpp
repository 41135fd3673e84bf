/*
 * Runs the link's reads, mode test and compare against the virtual instrument, then sets the
 * memory image beside what the instrument itself holds. Start builds the instrument and the link
 * and opens the ports, so it comes first in a test; after that the link changes memory_ and the
 * instrument, and Instrument() looks at the far end. Message boxes go to a scripted prompter,
 * whose answers have to be queued before the call that shows the box. The instrument works on its
 * own thread, so its state is looked at only after it has gone idle.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <type_traits>

#include "core/instrument/VirtualD10Memory.h"
#include "core/instrument/VirtualMidiSystem.h"
#include "core/midi/Clock.h"
#include "core/midi/MemoryTransfer.h"
#include "core/midi/MidiLink.h"
#include "core/midi/RequestData.h"
#include "core/midi/Snapshot.h"
#include "core/midi/TransferProgress.h"
#include "core/synth/SynthMemory.h"
#include "tests/support/ScriptedPrompter.h"

namespace varnock::testsupport {
namespace {

using Bytes = std::vector<std::uint8_t>;

template <typename A> Bytes Of(const A& a) {
    return Bytes(std::begin(a), std::end(a));
}
// Takes just the first n bytes, so a view and a record of the image can be compared at the
// record's size; n must not exceed the size of s.
Bytes Of(std::span<const std::uint8_t> s, std::size_t n) {
    return Bytes(s.begin(), s.begin() + n);
}

// The link against the built-in virtual D-10, answering from its own thread
// as a device on a cable would, without wire timing.
class VirtualInstrument : public ::testing::Test {
  protected:
    // Wire timing is switched off so that a full read need not last as long as it would on a
    // cable. Calling this again replaces midi_ first, so an earlier link_ must already be gone.
    void Start(bool patchArea = true, SynthMode mode = SynthMode::MultiTimbral) {
        VirtualMidiOptions options;
        options.timing.enabled = false;
        options.instrument.patchAreaPresent = patchArea;
        options.instrument.mode = mode;
        midi_ = std::make_unique<VirtualMidiSystem>(options, clock_);
        link_ = std::make_unique<MidiLink>(ports_, *midi_, clock_, prompter_);
        ASSERT_EQ(OpenMidiPorts(*link_), 0);
    }
    void TearDown() override {
        // Without a call to Start there is no system, and no ports to close.
        if (midi_) {
            CloseInput(*midi_, ports_.in);
            CloseOutput(*midi_, ports_.out);
        }
    }
    // Waiting for idle lets the instrument finish the messages already sent before f sees its
    // memory; without it a test could compare against a state from before its last edit. The
    // result of f is handed on with its exact type.
    template <typename F> decltype(auto) Instrument(F&& f) {
        midi_->Device().WaitIdle();
        return midi_->Device().With(std::forward<F>(f));
    }
    void SetMode(SynthMode mode) {
        Instrument([mode](VirtualD10& d) { d.SetMode(mode); });
    }

    // The order of these members matters: they are destroyed from the last to the first, so the
    // link goes before the ports, the prompter, the system and the clock it was built with.
    SteadyClock clock_;
    std::unique_ptr<VirtualMidiSystem> midi_;
    ScriptedPrompter prompter_;
    MidiPorts ports_;
    std::unique_ptr<MidiLink> link_;
    SynthMemory memory_;
};

// The whole image as bytes: every member is bytes, with no padding between.
Bytes ImageBytes(const SynthMemory& memory) {
    // Padding bytes could differ between two equal images and make the comparison fail, so a
    // member that brings padding in stops the build here.
    static_assert(std::has_unique_object_representations_v<SynthMemory>);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&memory);
    return Bytes(bytes, bytes + sizeof memory);
}

// Read in the built-in instrument's own hands, the image and what the link
// marks are those the requests give, an edit sent just before included, and
// nothing goes over the ports.
TEST_F(VirtualInstrument, ADirectReadGivesWhatTheRequestsGiveWithoutAMessage) {
    for (const bool patchArea : {true, false}) {
        SCOPED_TRACE(patchArea ? "with a patch area" : "without a patch area");
        Start(patchArea);
        // An edit that both reads must show, checked further down as systemArea[0].
        SendByte(*link_, kSystemAreaStart, 0x55);
        SynthMemory requested;
        ASSERT_EQ(ReadSynthMemory(*link_, requested, kReadAll, kAllTones), TransferStatus::Done);
        const bool patchAreaFound = link_->patchAreaPresent;
        const unsigned unread = link_->unreadAreas;

        // Stale marks are put in on purpose: the direct read has to set them itself, and could not
        // pass by leaving alone what the first read found.
        link_->patchAreaPresent = true;
        link_->unreadAreas = ~0u;
        link_->unreadToneTemps = 0xFF;
        midi_->Device().WaitIdle();
        // The count is taken once the instrument is idle, or messages of the first read could
        // still be added to it. One more is expected for the edit below and none for the direct
        // read.
        const std::uint32_t taken = midi_->Device().MessagesTaken() + 1; // the edit alone
        SendByte(*link_, kSystemAreaStart + 1, 0x21);
        // The first image was read before this edit, so it is brought up to date by hand; the two
        // images can then be compared byte for byte.
        requested.systemArea[1] = 0x21;
        VirtualD10Memory direct(midi_->Device());
        SynthMemory read;
        ASSERT_EQ(ReadSynthMemory(*link_, read, kReadAll, kAllTones, nullptr, &direct),
                  TransferStatus::Done);
        EXPECT_EQ(midi_->Device().MessagesTaken(), taken);
        EXPECT_EQ(read.systemArea[0], 0x55);
        EXPECT_EQ(ImageBytes(read), ImageBytes(requested));
        EXPECT_EQ(link_->patchAreaPresent, patchAreaFound);
        EXPECT_EQ(link_->patchAreaPresent, patchArea);
        EXPECT_EQ(link_->unreadAreas, unread);
        EXPECT_EQ(link_->unreadToneTemps, 0u);
        EXPECT_TRUE(prompter_.Prompts().empty());
        // The second round calls Start again, so the ports are closed and the link dropped while
        // the old system still exists.
        TearDown();
        link_.reset();
    }
}

TEST_F(VirtualInstrument, TheFullReadMirrorsTheInstrument) {
    Start();
    ASSERT_EQ(ReadSynthMemory(*link_, memory_, kReadAll, kAllTones), TransferStatus::Done);
    EXPECT_TRUE(prompter_.Prompts().empty());
    EXPECT_TRUE(link_->patchAreaPresent);
    Instrument([&](VirtualD10& d) {
        InstrumentMemory& m = d.Memory();
        EXPECT_EQ(Of(memory_.systemArea), Of(m.Bytes(InstrumentArea::System), kSystemAreaSize));
        EXPECT_EQ(Of(memory_.patchTemp), Of(m.Bytes(InstrumentArea::PatchTemp), kPatchRecordSize));
        for (int p = 0; p < kPartCount; ++p) {
            EXPECT_EQ(Of(memory_.partTimbres[p].bytes), Of(m.PartTimbre(p), kPartTimbreSize));
        }
        for (int n = 0; n < kToneTempCount; ++n) {
            EXPECT_EQ(Of(memory_.toneTemps[n]), Of(m.ToneTemp(n), kToneRecordSize));
        }
        // The first slot, one in between and the last, which would show a wrong offset or stride
        // at either end.
        for (int slot : {0, 77, 127}) {
            EXPECT_EQ(memory_.timbreMemory[slot].toneGroup, m.TimbreSlot(slot)[0]);
            EXPECT_EQ(memory_.timbreMemory[slot].toneNumber, m.TimbreSlot(slot)[1]);
            const auto patch = m.PatchSlot(slot);
            // The image keeps only a summary of each patch: the two tone references at bytes 2 to
            // 5 and the 16-character name at bytes 21 to 36 of the record.
            EXPECT_EQ(Of(memory_.patchSummaries[slot].toneRefs),
                      Bytes(patch.begin() + 2, patch.begin() + 6));
            EXPECT_EQ(Bytes(memory_.patchSummaries[slot].name.begin(),
                            memory_.patchSummaries[slot].name.begin() + 16),
                      Bytes(patch.begin() + 21, patch.begin() + 37));
        }
        for (int t : {0, 31, 63}) {
            // The names of this group start at row 128 of the name table, so tone 63 is compared
            // with row 191.
            const auto tone = m.Tone(kGroupI, t);
            EXPECT_EQ(
                Bytes(memory_.toneNames[128 + t].begin(), memory_.toneNames[128 + t].begin() + 10),
                Bytes(tone.begin(), tone.begin() + 10));
        }
    });
}

Bytes NameBytes(const ToneNameEntry& row) {
    return Bytes(row.begin(), row.begin() + kToneNameLength);
}

// Says stop at the message whose text is stopAt, recording what it was told.
class StoppingProgress : public TransferProgress {
  public:
    explicit StoppingProgress(std::string stopAt) : stopAt_(std::move(stopAt)) {}
    bool Step(const std::string& text, int done, int total) override {
        // The text is recorded before it is compared, so the message that stops the read is in the
        // list too.
        texts.push_back(text);
        lastDone = done;
        lastTotal = total;
        return text != stopAt_;
    }
    std::vector<std::string> texts;
    // Stays at -1 if Step is never called, which no real count would be.
    int lastDone = -1;
    int lastTotal = -1;

  private:
    std::string stopAt_;
};

TEST_F(VirtualInstrument, AReadStoppedHalfWayKeepsTheUnreadAreasAndSaysWhich) {
    Start();
    // Both fillers, this one and '#' for the names, mark what the read has not touched.
    constexpr std::uint8_t kOld = 0x5A;
    for (ToneNameEntry& row : memory_.toneNames) {
        row.fill('#');
    }
    for (auto& tone : memory_.toneTemps) {
        tone.fill(kOld);
    }
    // Step is called before a tone is read, so stopping at 23 leaves 22 tones read.
    StoppingProgress progress("Reading tone memory 23 of 64");
    prompter_.Answer(PromptButton::Ok);
    ASSERT_EQ(ReadSynthMemory(*link_, memory_, kReadAll, kAllTones, &progress),
              TransferStatus::Cancelled);

    EXPECT_EQ(progress.texts.front(), "Reading system area");
    EXPECT_EQ(progress.texts[2], "Reading timbre memory 1 of 8");
    // 65 steps done of 115 in all: everything before the tone memory, then 22 of its 64 tones.
    EXPECT_EQ(progress.lastDone, 1 + 1 + 8 + 1 + 32 + 22);
    EXPECT_EQ(progress.lastTotal, 1 + 1 + 8 + 1 + 32 + 64 + 8);
    ASSERT_EQ(prompter_.Prompts().size(), 1u);
    // The tone names are listed although 22 of them did arrive: an area counts as read only when
    // it is complete.
    EXPECT_EQ(prompter_.Prompts()[0].text,
              "Reading stopped. Not read, still as before: tone memory names, tone temporary "
              "areas");
    Instrument([&](VirtualD10& d) {
        InstrumentMemory& m = d.Memory();
        EXPECT_EQ(Of(memory_.systemArea), Of(m.Bytes(InstrumentArea::System), kSystemAreaSize));
        for (int t = 0; t < kToneMemoryCount; ++t) {
            const auto tone = m.Tone(kGroupI, t);
            // Tone index 21 is the 22nd and holds the instrument's name; from index 22 on the
            // filler must still be there.
            const Bytes expected = t < 22 ? Bytes(tone.begin(), tone.begin() + kToneNameLength)
                                          : Bytes(kToneNameLength, '#');
            EXPECT_EQ(NameBytes(memory_.toneNames[kInternalToneNameFirst + t]), expected)
                << "tone " << t;
        }
    });
    // The tone temporary areas come after the tone memory in the read, so none of them was
    // reached.
    for (const auto& tone : memory_.toneTemps) {
        EXPECT_EQ(Of(tone), Bytes(kToneRecordSize, kOld));
    }
}

TEST_F(VirtualInstrument, AReadStoppedAtOnceNamesEveryWantedArea) {
    Start();
    // This is the first message of a read, so nothing has arrived and the box must list what was
    // asked for, and no area beyond that.
    StoppingProgress progress("Reading system area");
    prompter_.Answer(PromptButton::Ok);
    EXPECT_EQ(ReadSynthMemory(*link_, memory_, kReadPerformance | ReadSystem, kAllTones, &progress),
              TransferStatus::Cancelled);
    ASSERT_EQ(prompter_.Prompts().size(), 1u);
    EXPECT_EQ(prompter_.Prompts()[0].text, "Reading stopped. Not read, still as before: system "
                                           "area, patch temporary area, tone temporary areas");
}

TEST_F(VirtualInstrument, AnInstrumentWithoutPatchAreaIsProbedOnce) {
    Start(false);
    // A missing patch area is no failure: the read ends as Done without a box, and the link
    // remembers the absence in patchAreaPresent.
    EXPECT_EQ(ReadSynthMemory(*link_, memory_, kReadAll, kAllTones), TransferStatus::Done);
    EXPECT_FALSE(link_->patchAreaPresent);
    EXPECT_TRUE(prompter_.Prompts().empty());
}

TEST_F(VirtualInstrument, TheModeTestTellsTheModesApart) {
    Start(true, SynthMode::Performance);
    // With false as the last argument a wrong mode ends in Aborted without a box; with true the
    // user is asked to switch. The single prompt counted below shows the difference.
    EXPECT_EQ(EnsureSynthMode(*link_, memory_, SynthMode::MultiTimbral, false).status,
              TransferStatus::Aborted);
    EXPECT_EQ(EnsureSynthMode(*link_, memory_, SynthMode::Performance, false).status,
              TransferStatus::Done);

    // Switches the instrument while the box is up, as a user would before pressing OK, so the test
    // made after the answer succeeds.
    prompter_.onShow = [&](const Prompt&) { SetMode(SynthMode::MultiTimbral); };
    prompter_.Answer(PromptButton::Ok);
    EXPECT_EQ(EnsureSynthMode(*link_, memory_, SynthMode::MultiTimbral, true).status,
              TransferStatus::Done);
    ASSERT_EQ(prompter_.Prompts().size(), 1u);
    EXPECT_EQ(prompter_.Prompts()[0].text, "Set Synth to Multi-Timbral Mode");
    EXPECT_EQ(EnsureSynthMode(*link_, memory_, SynthMode::MultiTimbral, false).status,
              TransferStatus::Done);
}

// The test byte is part 1's tone reference: writing it makes the instrument
// load part 1's tone afresh from tone memory, over an edit of tone area 1.
TEST_F(VirtualInstrument, TheModeTestKeepsAnEditOfPartOnesTone) {
    struct Case {
        const char* what;
        std::vector<PromptButton> answers;
        // Whether the instrument changes mode while the first box is shown; if not, OK only leads
        // to another box.
        bool switchOnFirstBox;
        TransferStatus result;
    } const cases[] = {
        {"cancelled", {PromptButton::Cancel}, false, TransferStatus::Cancelled},
        {"asked twice, then cancelled",
         {PromptButton::Ok, PromptButton::Cancel},
         false,
         TransferStatus::Cancelled},
        {"switched", {PromptButton::Ok}, true, TransferStatus::Done},
    };
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each round starts in the other mode, whatever the round before left behind, and reads
        // the image afresh so that both sides agree before the edit.
        SetMode(SynthMode::MultiTimbral);
        ASSERT_EQ(ReadSynthMemory(*link_, memory_, kReadAll, kAllTones), TransferStatus::Done);
        ToneRecord& tone = memory_.toneTemps[0];
        // An earlier round may have left a 'Z' there, so the letter is chosen to differ from the
        // present one; the edit is then a real change every time.
        tone[0] = static_cast<std::uint8_t>(tone[0] == 'Z' ? 'Y' : 'Z');
        SendData(*link_, ToneTempAddress(0, 0), tone.data(), kToneRecordSize);
        const Bytes edited = Of(tone);
        // Empty until the mode has been switched, which keeps the switch to the first box.
        Bytes switchedTo;
        prompter_.ClearPrompts();
        for (PromptButton answer : c.answers) {
            prompter_.Answer(answer);
        }
        prompter_.onShow = [&](const Prompt&) {
            if (c.switchOnFirstBox && switchedTo.empty()) {
                SetMode(SynthMode::Performance);
                // Changing the mode may itself alter tone area 1, so the tone is noted right after
                // the switch, and that is what must be found at the end instead of the edit.
                switchedTo =
                    Instrument([](VirtualD10& d) { return Of(d.Memory().ToneTemp(0), 246); });
            }
        };

        EXPECT_EQ(EnsureSynthMode(*link_, memory_, SynthMode::Performance, true).status, c.result);
        EXPECT_EQ(prompter_.Prompts().size(), c.answers.size());
        const Bytes onInstrument =
            Instrument([](VirtualD10& d) { return Of(d.Memory().ToneTemp(0), 246); });
        EXPECT_EQ(onInstrument, c.switchOnFirstBox ? switchedTo : edited)
            << "the instrument holds the tone it held before the test";
        EXPECT_EQ(Of(memory_.toneTemps[0]), onInstrument) << "and the image agrees";
        // The callback refers to variables of this round, so it must be gone before they are.
        prompter_.onShow = nullptr;
    }
}

TEST_F(VirtualInstrument, CompareSwapsTheInstrumentToo) {
    Start();
    ASSERT_EQ(ReadSynthMemory(*link_, memory_, kReadAll, kAllTones), TransferStatus::Done);
    const Bytes original = Of(memory_.systemArea);
    // Taken before the edit, so the snapshot holds the original settings.
    MultiSnapshot snapshot(*link_, memory_);
    // Flipping the lowest bit changes the value whatever it was.
    memory_.systemArea[kSystemReverbTime] =
        static_cast<std::uint8_t>(memory_.systemArea[kSystemReverbTime] ^ 1);
    // The instrument gets the same edit, so that image and instrument agree before the first
    // exchange.
    SendByte(*link_, kSystemAreaStart + kSystemReverbTime, memory_.systemArea[kSystemReverbTime]);
    const Bytes edited = Of(memory_.systemArea);

    const auto instrumentSystem = [&] {
        return Instrument([](VirtualD10& d) {
            return Of(d.Memory().Bytes(InstrumentArea::System), kSystemAreaSize);
        });
    };
    // An exchange swaps instead of copying: the first brings the original back on both sides and
    // puts the edit in the snapshot, and the second returns the edit.
    snapshot.Exchange();
    EXPECT_EQ(Of(memory_.systemArea), original);
    EXPECT_EQ(instrumentSystem(), original);
    snapshot.Exchange();
    EXPECT_EQ(Of(memory_.systemArea), edited);
    EXPECT_EQ(instrumentSystem(), edited);
}

} // namespace
} // namespace varnock::testsupport
