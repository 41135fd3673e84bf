/*
 * Takes library data through a virtual instrument in both directions. The first test saves the
 * instrument's memory in both file formats, reads the two files back and expects equal data sets.
 * The second builds a library by hand with ClassifyDataSet, sends it with LoadLibrary and expects
 * the bytes both in the instrument and in the program's own memory image.
 */
#include <gtest/gtest.h>

#include "core/library/ClassifyDataSet.h"
#include "core/library/LibraryLoad.h"
#include "core/library/LibrarySave.h"
#include "core/library/MemoryByteSink.h"
#include "core/library/MidiFileWriter.h"
#include "core/library/SaveData.h"
#include "tests/support/LibraryTestSupport.h"
#include "tests/support/LinkFixture.h"

namespace varnock::testsupport {
namespace {

using LibraryRoundTrip = VirtualD10LinkFixture;

// The writer needs Begin before the blocks and Finish after them, and the bytes are taken from the
// sink only once Finish has succeeded.
Bytes Save(const MidiLink& link, LibraryFileType type, const std::string& comment,
           std::uint32_t selection) {
    MemoryByteSink sink;
    auto writer = MakeLibraryWriter(type, sink);
    EXPECT_TRUE(writer->Begin(comment));
    const SaveOutcome outcome = SaveLibraryBlocks(link, selection, *writer);
    EXPECT_EQ(outcome.error, SaveError::Done);
    EXPECT_EQ(outcome.skipped, 0);
    EXPECT_TRUE(writer->Finish());
    return sink.bytes;
}

TEST_F(LibraryRoundTrip, BothFormatsGiveTheSameDataSets) {
    // One bit for each save item: with n items, (1 << n) - 1 sets bits 0 to n - 1.
    const std::uint32_t everything = (1u << kSaveDataItems.size()) - 1;
    const Bytes syx = Save(link_, LibraryFileType::Exclusive, "", everything);
    const Bytes mid = Save(link_, LibraryFileType::Midi, "Factory set", everything);

    LoadedLibrary fromSyx;
    LoadedLibrary fromMid;
    ASSERT_EQ(ReadSyx(fromSyx, syx), FileStatus::Read);
    ASSERT_EQ(ReadMid(fromMid, mid), FileStatus::Read);
    // Asserted rather than expected, because the loop below indexes up to entry 217 in both
    // libraries.
    ASSERT_EQ(fromSyx.library.size(), 218u);
    ASSERT_EQ(fromMid.library.size(), 218u);
    for (std::size_t i = 0; i < 218; ++i) {
        EXPECT_EQ(fromSyx.library[i].address, fromMid.library[i].address) << i;
        EXPECT_EQ(EntryData(fromSyx.library[i]), EntryData(fromMid.library[i])) << i;
    }
    // The data are the instrument's memory.
    const auto system = d10_.Memory().Bytes(InstrumentArea::System);
    EXPECT_EQ(EntryData(fromSyx.library[209]), Bytes(system.begin(), system.end()));
    EXPECT_EQ(fromSyx.state.loadedKinds, 0x01 | 0x40 | 0x02 | 0x20 | 0x04 | 0x08 | 0x10);

    const auto& lines = fromMid.display.lines;
    ASSERT_EQ(lines.size(), 220u);
    EXPECT_EQ(lines.front(), "\"Factory set\"");
    EXPECT_EQ(lines.back(), "\"" + std::string(kCreditText) + "\"");
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end() - 1), fromSyx.display.lines);
    EXPECT_EQ(lines[1].substr(0, 21), "Tone mem  @ 0x80000: ");
    EXPECT_EQ(lines[210], "System @ 0x100000 : 0x32");
}

TEST_F(LibraryRoundTrip, ALoadedLibraryReachesTheInstrumentAndTheImage) {
    d10_.SetMode(SynthMode::MultiTimbral);
    LoadedLibrary loaded;
    Bytes tone = Ramp(246, 'A');
    tone[kToneStructure12] = 3; // a structure the table knows
    ClassifyDataSet(loaded.library, &loaded.prompter, nullptr, ToneTempAddress(2, 0), 246,
                    tone.data());
    // Starts from the instrument's present system area, so that only byte 0 differs from what it
    // already holds.
    Bytes system(d10_.Memory().Bytes(InstrumentArea::System).begin(),
                 d10_.Memory().Bytes(InstrumentArea::System).end());
    system[0] = 70;
    ClassifyDataSet(loaded.library, &loaded.prompter, nullptr, 0x100000, 50, system.data());

    EXPECT_EQ(LoadLibrary(link_, loaded.library, &memory_, nullptr), TransferStatus::Done);
    const auto inInstrument = d10_.Memory().ToneTemp(2);
    EXPECT_EQ(Bytes(inInstrument.begin(), inInstrument.end()), tone);
    EXPECT_EQ(Bytes(memory_.toneTemps[2].begin(), memory_.toneTemps[2].end()), tone);
    EXPECT_EQ(memory_.systemArea[0], 70);
}

} // namespace
} // namespace varnock::testsupport
