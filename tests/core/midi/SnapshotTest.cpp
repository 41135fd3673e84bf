/*
 * Checks how a snapshot swaps its held areas with the memory image and the instrument. A snapshot
 * copies its areas from the image when it is built; each Exchange then puts the held values into
 * the image, sends them to the instrument and keeps what the image had. The tests load image and
 * instrument with the same seeded patterns, take a snapshot, load other patterns and compare both
 * sides after each exchange. Both sides must agree before the first exchange, or a later
 * difference would say nothing about the swap.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "core/midi/Snapshot.h"
#include "tests/support/DataSets.h"
#include "tests/support/LinkFixture.h"

namespace varnock::testsupport {
namespace {

class SnapshotTest : public ScriptedLinkFixture {
  protected:
    // Fills the image with seed and sends it, so image and instrument agree.
    void Load(unsigned seed) {
        Put(memory_.systemArea, Pattern(50, seed));
        // Each part and tone gets its own seed, so areas restored in the wrong order would show.
        // Load(1) uses seeds 1 to 8 and Load(40) uses 40 to 47, so the two loads share none.
        for (int p = 0; p < 8; ++p) {
            Put(memory_.partTimbres[p].bytes, Pattern(7, seed + p));
        }
        Put(memory_.patchTemp, Pattern(38, seed));
        for (int n = 0; n < 8; ++n) {
            Put(memory_.toneTemps[n], Pattern(246, seed + n));
        }
        instrument_.Fill(0x100000, Pattern(50, seed));
        for (int p = 0; p < 8; ++p) {
            instrument_.Fill(TimbreTempAddress(p), Pattern(7, seed + p));
        }
        instrument_.Fill(0x030400, Pattern(38, seed));
        for (int n = 0; n < 8; ++n) {
            instrument_.Fill(ToneTempAddress(n, 0), Pattern(246, seed + n));
        }
    }
    template <typename Array> static void Put(Array& area, const Bytes& bytes) {
        std::copy(bytes.begin(), bytes.end(), area.begin());
    }
    // Everything a snapshot may touch, from the image and from the instrument.
    Bytes Image() const {
        Bytes b(memory_.systemArea.begin(), memory_.systemArea.end());
        for (const PartTimbre& t : memory_.partTimbres) {
            b.insert(b.end(), t.bytes.begin(), t.bytes.end());
        }
        b.insert(b.end(), memory_.patchTemp.begin(), memory_.patchTemp.end());
        for (const ToneRecord& t : memory_.toneTemps) {
            b.insert(b.end(), t.begin(), t.end());
        }
        return b;
    }
    // Strings the areas together in the same order as Image, 50 + 8 * 7 + 38 + 8 * 246 = 2112
    // bytes, so that the two can be compared directly.
    Bytes Instrument() const {
        Bytes b = instrument_.Read(0x100000, 50);
        for (int p = 0; p < 8; ++p) {
            const Bytes t = instrument_.Read(TimbreTempAddress(p), 7);
            b.insert(b.end(), t.begin(), t.end());
        }
        const Bytes patch = instrument_.Read(0x030400, 38);
        b.insert(b.end(), patch.begin(), patch.end());
        for (int n = 0; n < 8; ++n) {
            const Bytes t = instrument_.Read(ToneTempAddress(n, 0), 246);
            b.insert(b.end(), t.begin(), t.end());
        }
        return b;
    }
    std::vector<std::pair<SynthAddress, std::size_t>> SentSets() {
        std::vector<std::pair<SynthAddress, std::size_t>> sets;
        for (const Bytes& m : TakeSent()) {
            // Ten bytes of each message are framing and not data, so a 256-byte message counts as
            // 246.
            sets.emplace_back(MessageAddress(m), m.size() - 10);
        }
        return sets;
    }
};

TEST_F(SnapshotTest, EachKindSendsItsAreasInOrder) {
    using Sets = std::vector<std::pair<SynthAddress, std::size_t>>;
    // Address bytes hold seven bits. A tone's 246 bytes are 1 * 128 + 118, or 01 76, and 0x040176
    // plus that carries to 0x04036C instead of 0x0402EC.
    const Sets tones{{0x040000, 246}, {0x040176, 246}, {0x04036C, 246}, {0x040562, 246},
                     {0x040758, 246}, {0x04094E, 246}, {0x040B44, 246}, {0x040D3A, 246}};
    Sets multi{{0x100000, 50}};
    for (int p = 0; p < 8; ++p) {
        multi.emplace_back(0x030000 + 16 * p, 7);
    }
    multi.insert(multi.end(), tones.begin(), tones.end());

    MultiSnapshot(link_, memory_).Exchange();
    EXPECT_EQ(SentSets(), multi);
    PerformanceSnapshot(link_, memory_).Exchange();
    EXPECT_EQ(SentSets(), (Sets{{0x030400, 38}, tones[0], tones[1]}));
    ToneSnapshot(link_, memory_, 5).Exchange();
    EXPECT_EQ(SentSets(), (Sets{tones[5]}));
}

TEST_F(SnapshotTest, TwoExchangesRestoreImageAndInstrument) {
    struct Case {
        const char* kind;
        std::function<std::unique_ptr<Snapshot>()> make;
    } const cases[] = {
        {"multi", [&] { return std::make_unique<MultiSnapshot>(link_, memory_); }},
        {"performance", [&] { return std::make_unique<PerformanceSnapshot>(link_, memory_); }},
        {"tone 4", [&] { return std::make_unique<ToneSnapshot>(link_, memory_, 3); }},
    };
    for (const Case& c : cases) {
        Load(1);
        const Bytes before = Image();
        ASSERT_EQ(Instrument(), before);
        const std::unique_ptr<Snapshot> snapshot = c.make();
        Load(40); // the user's edits, sent as they were made
        const Bytes edited = Image();

        // The first exchange swaps in the values from before the edits, the second gives the edits
        // back, and the third shows that the older values were kept for another round.
        snapshot->Exchange();
        const Bytes compared = Image();
        EXPECT_EQ(Instrument(), compared) << c.kind;
        // Rules out an exchange that changes nothing, which would pass the other checks.
        EXPECT_NE(compared, edited) << c.kind;
        snapshot->Exchange();
        EXPECT_EQ(Image(), edited) << c.kind;
        EXPECT_EQ(Instrument(), edited) << c.kind;
        snapshot->Exchange();
        EXPECT_EQ(Image(), compared) << c.kind;
    }
}

TEST_F(SnapshotTest, ExchangeBringsBackExactlyTheHeldAreas) {
    Load(1);
    PerformanceSnapshot snapshot(link_, memory_);
    Load(40);
    snapshot.Exchange();
    EXPECT_EQ(Bytes(memory_.patchTemp.begin(), memory_.patchTemp.end()), Pattern(38, 1));
    EXPECT_EQ(Bytes(memory_.toneTemps[1].begin(), memory_.toneTemps[1].end()), Pattern(246, 2));
    EXPECT_EQ(Bytes(memory_.toneTemps[2].begin(), memory_.toneTemps[2].end()), Pattern(246, 42))
        << "tone 3 is not held";
    EXPECT_EQ(Bytes(memory_.systemArea.begin(), memory_.systemArea.end()), Pattern(50, 40));
}

} // namespace
} // namespace varnock::testsupport
