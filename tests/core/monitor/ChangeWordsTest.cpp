/*
 * Holds the History's wording of a change beside the monitor's wording of the message that carries
 * it, so that both name a parameter alike. In the first test a change is made in a memory image,
 * committed as a step, and its new bytes are wrapped in a data set for the decoder. The History
 * can show old and new values because it has the image from before; the monitor sees one message
 * and can give only the new value. The other tests cover steps with several changes and loads that
 * span whole records.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/history/History.h"
#include "core/history/StepDescription.h"
#include "core/monitor/MessageDecoder.h"
#include "core/synth/MemoryMap.h"
#include "core/tone/MemoryWords.h"
#include "tests/support/DataSets.h"
#include "tests/support/FakeClock.h"

namespace varnock::testsupport {
namespace {

// Names are padded with spaces and have no terminator. The name must not be longer than length,
// since the copy is not cut.
void SetName(std::uint8_t* field, std::string_view name, std::size_t length) {
    std::fill_n(field, length, ' ');
    std::copy(name.begin(), name.end(), field);
}

Bytes Field(const std::uint8_t* field, std::size_t length) {
    return Bytes(field, field + length);
}

// One change of each kind, as the History words it and as the monitor words
// the data set that carries it.
TEST(ChangeWords, HistoryAndMonitorNameTheParameter) {
    // The start function sets the state to compare against, change makes the edit, and sent picks
    // from the changed image the bytes that go to address. The monitor text leaves out the device
    // and the checksum, which are added when it is compared.
    struct Case {
        const char* what;
        std::function<void(SynthMemory&)> start;
        std::function<void(SynthMemory&)> change;
        SynthAddress address;
        std::function<Bytes(const SynthMemory&)> sent;
        std::string history;
        std::string monitor;
    };
    constexpr int kTime1 = kPartialTvaEnvTime1;
    // Several rows show a value other than the stored byte: pan 7 reads as 0 and 10 as 3, key
    // shift 24 as 0 and 26 as 2. A name or tone reference is worded as a whole even when one byte
    // of it changed, so those rows send the whole field.
    const std::vector<Case> cases{
        {"tone parameter",
         [](SynthMemory& m) {
             // The History puts this name into its line; the monitor's line has none, because the
             // one byte sent does not carry it.
             SetName(m.toneTemps[0].data(), "GlassBell", kToneNameLength);
             Partial(m.toneTemps[0], 0)[kTime1] = 10;
         },
         [](SynthMemory& m) { Partial(m.toneTemps[0], 0)[kTime1] = 20; },
         PartialAddress(0, 0, kTime1),
         [](const SynthMemory& m) { return Bytes{Partial(m.toneTemps[0], 0)[kTime1]}; },
         "Tone temp 1 GlassBell, partial 1, TVA-Env Time 1: 10 \u2192 20",
         "Tone temp 1, partial 1: TVA-Env Time 1 = 20"},
        {"patch name",
         [](SynthMemory& m) { SetName(&m.patchTemp[kPatchName], "Piano Pad", kPatchNameLength); },
         [](SynthMemory& m) { m.patchTemp[kPatchName + 9] = '2'; },
         AdvanceAddress(kPatchTempStart, kPatchName),
         [](const SynthMemory& m) { return Field(&m.patchTemp[kPatchName], kPatchNameLength); },
         "Patch name: 'Piano Pad' \u2192 'Piano Pad2'", "Patch temp: Patch name = 'Piano Pad2'"},
        {"system", [](SynthMemory& m) { m.systemArea[kSystemMasterTune] = 64; },
         [](SynthMemory& m) { m.systemArea[kSystemMasterTune] = 69; }, kSystemAreaStart,
         [](const SynthMemory& m) { return Bytes{m.systemArea[kSystemMasterTune]}; },
         "Master tune: 440 Hz, step 64 \u2192 441 Hz, step 69",
         "System: Master tune = 441 Hz, step 69"},
        {"a part's pan", [](SynthMemory& m) { m.systemArea[kSystemPanpot + 2] = 7; },
         [](SynthMemory& m) { m.systemArea[kSystemPanpot + 2] = 10; },
         AdvanceAddress(kSystemAreaStart, kSystemPanpot + 2),
         [](const SynthMemory& m) { return Bytes{m.systemArea[kSystemPanpot + 2]}; },
         "Part 3 pan: 0 \u2192 3", "System: Part 3 pan = 3"},
        {"patch", [](SynthMemory& m) { m.patchTemp[kPatchLevel] = 80; },
         [](SynthMemory& m) { m.patchTemp[kPatchLevel] = 100; },
         AdvanceAddress(kPatchTempStart, kPatchLevel),
         [](const SynthMemory& m) { return Bytes{m.patchTemp[kPatchLevel]}; },
         "Patch volume: 80 \u2192 100", "Patch temp: Patch volume = 100"},
        {"patch tone",
         [](SynthMemory& m) {
             // A tone reference is two bytes, group and number. Only the number goes from 0 to 1,
             // and the wording goes from a01 to a02.
             m.patchTemp[kPatchUpperTone] = kGroupA;
             m.patchTemp[kPatchUpperTone + 1] = 0;
         },
         [](SynthMemory& m) { m.patchTemp[kPatchUpperTone + 1] = 1; },
         AdvanceAddress(kPatchTempStart, kPatchUpperTone),
         [](const SynthMemory& m) { return Field(&m.patchTemp[kPatchUpperTone], kToneRefSize); },
         "Upper tone: a01 AcouPiano1 \u2192 a02 AcouPiano2",
         "Patch temp: Upper tone = a02 AcouPiano2"},
        {"timbre", [](SynthMemory& m) { m.partTimbres[2].bytes[kTimbreKeyShift] = 24; },
         [](SynthMemory& m) { m.partTimbres[2].bytes[kTimbreKeyShift] = 26; },
         AdvanceAddress(TimbreTempAddress(2), kTimbreKeyShift),
         [](const SynthMemory& m) { return Bytes{m.partTimbres[2].bytes[kTimbreKeyShift]}; },
         "Timbre temp 3, Key shift: 0 \u2192 2", "Timbre temp 3: Key shift = 2"},
        {"a byte no parameter names", [](SynthMemory& m) { m.systemArea[25] = 0; },
         [](SynthMemory& m) { m.systemArea[25] = 1; }, AdvanceAddress(kSystemAreaStart, 25),
         [](const SynthMemory& m) { return Bytes{m.systemArea[25]}; },
         "System, byte 25: 0 \u2192 1", "System: byte 25 = 1"},
    };
    for (const Case& c : cases) {
        FakeClock clock;
        SynthMemory memory;
        History history(memory, clock);
        c.start(memory);
        // Makes the prepared state the one to compare with, so that the bytes set by start are not
        // counted as changes of the step.
        history.Reset();
        c.change(memory);
        ASSERT_TRUE(history.Commit("")) << c.what;
        const HistoryStep& step = history.Steps().back();
        // Comparing the whole list also shows that the edit gave one change and no more.
        EXPECT_EQ(step.changes, std::vector<std::string>{c.history}) << c.what;
        EXPECT_EQ(StepSummary(step), c.history) << c.what;
        // The image already holds the change here, so sent returns the new bytes. Device 17 is the
        // device byte 0x10 counted from one.
        EXPECT_EQ(DecodeMessage(HandDataSet(c.address, c.sent(memory))),
                  "DT1 device 17: " + c.monitor + ", checksum OK")
            << c.what;
    }
}

TEST(ChangeWords, AStepOfManyChangesNamesItselfAndCountsTheRest) {
    FakeClock clock;
    SynthMemory memory;
    History history(memory, clock);
    // Three changes in three areas. The timbre is set last but described first, so the order of
    // the description is not the order of the edits.
    memory.patchTemp[kPatchLevel] = 1;
    memory.systemArea[kSystemReverbMode] = 8;
    memory.partTimbres[0].bytes[kTimbreReverbSwitch] = 1;
    ASSERT_TRUE(history.Commit(""));
    const HistoryStep& step = history.Steps().back();
    EXPECT_EQ(step.label, kUnnamedStepLabel);
    // The limit of 2 counts lines, the closing one included: one change is written out and the
    // other two are only counted.
    EXPECT_EQ(DescribeStep(step, 2),
              (std::vector<std::string>{"Timbre temp 1, Reverb switch: Off \u2192 On",
                                        "and 2 more changes"}));
}

TEST(ChangeWords, ALoadNamesTheRecordsItCovers) {
    std::vector<AddressSpan> spans;
    spans.reserve(kToneMemoryCount + 1);
    for (int tone = 0; tone < kToneMemoryCount; ++tone) {
        spans.push_back({ToneMemoryAddress(tone), kToneRecordSize});
    }
    // One span for all 128 patches, given after the tones but worded before them; the 64 separate
    // tone spans join into one range.
    spans.push_back({kPatchMemoryStart, kMemorySlotCount * kPatchRecordSize});
    EXPECT_EQ(CoverageWords(spans), "patch memory A11-B88, tone memory i01-i64");
    // Tones 4, 0 and 1 come out of order and with a gap: they are sorted, the neighbours i01 and
    // i02 join, and i05 stands alone.
    const std::vector<AddressSpan> some{{ToneMemoryAddress(4), kToneRecordSize},
                                        {ToneMemoryAddress(0), kToneRecordSize},
                                        {ToneMemoryAddress(1), kToneRecordSize},
                                        {kSystemAreaStart, kSystemAreaSize},
                                        {TimbreTempAddress(7), kTimbreTempRecordSize}};
    EXPECT_EQ(CoverageWords(some), "system, part timbres 8, tone memory i01-i02, i05");

    Bytes tone(kToneRecordSize, 0);
    // The ten characters include a trailing space, which the decoded line drops. Tone index 11 is
    // shown as i12.
    std::memcpy(tone.data(), "GlassBell ", kToneNameLength);
    EXPECT_EQ(DecodeMessage(HandDataSet(ToneMemoryAddress(11), tone)),
              "DT1 device 17: Tone memory i12, bytes 0-245 'GlassBell', checksum OK");
}

} // namespace
} // namespace varnock::testsupport
