/*
 * Makes random edits to the image and the virtual D-10 alike, commits them as steps, then goes
 * back to the start and forward again, comparing both sides after each move. Mirrored takes the
 * paired snapshots, and the saved image half serves as the expected value for image and
 * instrument. The edits must be sent as well as written, since Commit sees only the image.
 */
#include <gtest/gtest.h>

#include <random>

#include "core/history/History.h"
#include "core/history/ImageMap.h"
#include "core/midi/RequestData.h"
#include "tests/core/history/VirtualLinkTest.h"

namespace varnock::testsupport {
namespace {

using Bytes = std::vector<std::uint8_t>;

class HistoryVirtualTest : public VirtualLinkTest {
  protected:
    // The bytes of every segment an undo may write, from the image and from
    // the instrument.
    std::pair<Bytes, Bytes> Mirrored() {
        midi_->Device().WaitIdle();
        Bytes image;
        Bytes instrument;
        const auto* base = reinterpret_cast<const std::uint8_t*>(&memory_);
        midi_->Device().With([&](VirtualD10& d) {
            for (const ImageSegment& s : ImageSegments()) {
                // Stored slots can be restored only from a backup, which this test does not make,
                // so their areas are left out.
                if (IsSlotMirror(s.area)) {
                    continue;
                }
                image.insert(image.end(), base + s.offset, base + s.offset + s.length);
                const auto range = d.Memory().Range(s.address, s.length);
                instrument.insert(instrument.end(), range.begin(), range.end());
            }
        });
        return {image, instrument};
    }
    // An edit as an editor makes it: the image first, then one data set.
    void Edit(std::uint8_t* byte, SynthAddress address, unsigned value) {
        *byte = static_cast<std::uint8_t>(value);
        SendByte(*link_, address, *byte);
    }
};

TEST_F(HistoryVirtualTest, UndoAndRedoRestoreImageAndInstrumentByteForByte) {
    History history(memory_, clock_);
    history.Reset();
    const auto start = Mirrored();
    ASSERT_EQ(start.first, start.second);

    // A fixed seed repeats the same edits on each run. No call draws more than one number among
    // its arguments, so their evaluation order cannot change the sequence.
    std::mt19937 random(7);
    std::vector<std::pair<Bytes, Bytes>> states;
    for (int step = 0; step < 12; ++step) {
        for (int k = 0; k < 5; ++k) {
            const int n = static_cast<int>(random() % kToneTempCount);
            const int offset = kToneCommonSize + static_cast<int>(random() % 232);
            Edit(&memory_.toneTemps[n][offset], OffsetAddress(ToneTempAddress(n, 0), offset),
                 random() % 100);
            const int part = static_cast<int>(random() % kPartCount);
            Edit(&memory_.partTimbres[part].bytes[2], TimbreTempAddress(part) + 2, random() % 48);
        }
        memory_.systemArea[1] = static_cast<std::uint8_t>(random() % 10);
        SendData(*link_, kSystemAreaStart, memory_.systemArea.data(), kSystemAreaSize);
        ASSERT_TRUE(history.Commit("Step " + std::to_string(step)));
        states.push_back(Mirrored());
        ASSERT_EQ(states.back().first, states.back().second) << step;
    }
    // Position 0 lies before the first step, so this undoes all twelve in one call. The redos then
    // replay them one at a time, and states[i] is the state after i + 1 steps.
    EXPECT_EQ(history.GoTo(*link_, 0), HistoryStatus::Done);
    EXPECT_EQ(Mirrored(), (std::pair{start.first, start.first}));
    for (std::size_t i = 0; i < states.size(); ++i) {
        ASSERT_EQ(history.Redo(*link_), HistoryStatus::Done);
        EXPECT_EQ(Mirrored(), (std::pair{states[i].first, states[i].first})) << i;
    }
    EXPECT_TRUE(prompter_.Prompts().empty());
}

} // namespace
} // namespace varnock::testsupport
