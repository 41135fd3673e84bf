/*
 * Drives the simulated instrument with raw MIDI messages and checks what it answers and what its
 * memory holds afterwards. Requests are built by Rq1 and data sets by EncodedDataSet, and both
 * enter through Receive, as do program changes. Read asks for a range over MIDI and joins the
 * replies, while Stored, ToneBytes and ToneTempBytes look straight into memory, so the two views
 * can check each other. Tests of refused messages take copies first and compare them after, or
 * expect no reply. Addresses are written as three packed seven-bit bytes, so the byte after
 * 0x03007F is 0x030100.
 */
#include "core/instrument/VirtualD10.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

#include "tests/support/DataSets.h"

namespace varnock {
namespace {

using Bytes = std::vector<std::uint8_t>;

using testsupport::EncodedDataSet;

// Roland's checksum, computed here on its own terms.
std::uint8_t Checksum(const Bytes& addressAndData) {
    const int sum = std::accumulate(addressAndData.begin(), addressAndData.end(), 0);
    // The outer remainder turns 128 into 0 when the sum is a multiple of 128. For 50 bytes at
    // 0x100000 the sum is 0x10 + 0x32 = 66, which gives 62, or 0x3E.
    return static_cast<std::uint8_t>((128 - sum % 128) % 128);
}

// Built here rather than by the program's codec, which only writes sizes below 256.
Bytes Rq1(SynthAddress address, int size, std::uint8_t device = 0x10) {
    // The address already holds one seven-bit value in each byte, so it is shifted by 8 and 16;
    // the size is a plain number and is split by 7 and 14. A size of 246 becomes 00 01 76.
    const Bytes body = {static_cast<std::uint8_t>(address >> 16),
                        static_cast<std::uint8_t>((address >> 8) & 0x7F),
                        static_cast<std::uint8_t>(address & 0x7F),
                        static_cast<std::uint8_t>(size >> 14),
                        static_cast<std::uint8_t>((size >> 7) & 0x7F),
                        static_cast<std::uint8_t>(size & 0x7F)};
    Bytes out = {0xF0, 0x41, device, 0x16, 0x11};
    out.insert(out.end(), body.begin(), body.end());
    // The checksum covers address and size but not the five header bytes, so a test can alter the
    // maker, device or model and leave it valid.
    out.push_back(Checksum(body));
    out.push_back(0xF7);
    return out;
}

// Drops the five header bytes and three address bytes in front and the checksum and F7 behind. The
// reply must have at least those ten bytes.
Bytes DataOf(const Bytes& reply) {
    return Bytes(reply.begin() + 8, reply.end() - 2);
}

// The data the instrument answers for a range, all replies joined.
Bytes Read(VirtualD10& synth, SynthAddress address, int size) {
    // Stays empty when the instrument does not answer, so callers that index into the result check
    // its size first or use at().
    Bytes data;
    for (const Bytes& reply : synth.Receive(Rq1(address, size))) {
        const Bytes part = DataOf(reply);
        data.insert(data.end(), part.begin(), part.end());
    }
    return data;
}

// Copies the range without sending a message, so it can serve as the state before a later write.
Bytes Stored(const VirtualD10& synth, SynthAddress address, int size) {
    const auto range = synth.Memory().Range(address, size);
    return Bytes(range.begin(), range.end());
}

Bytes ToneBytes(const VirtualD10& synth, int group, int number) {
    const auto tone = synth.Memory().Tone(group, number);
    return Bytes(tone.begin(), tone.end());
}

Bytes ToneTempBytes(VirtualD10& synth, int n) {
    const auto tone = synth.Memory().ToneTemp(n);
    return Bytes(tone.begin(), tone.end());
}

VirtualD10 InMode(SynthMode mode) {
    VirtualD10Options options;
    options.mode = mode;
    return VirtualD10(options);
}

// The three requests the program's codec tests fix byte for byte, answered
// with one DT1 each: header, the stored bytes, checksum, F7.
struct ExactRequest {
    const char* what;
    Bytes request;
    // Address and size repeat what the request bytes say, so the expected data does not depend on
    // how the instrument parses them.
    SynthAddress address;
    int size;
};

TEST(VirtualD10Request, AnswersOneDataSetWithTheStoredBytes) {
    const std::vector<ExactRequest> cases = {
        {"system area",
         {0xF0, 0x41, 0x10, 0x16, 0x11, 0x10, 0x00, 0x00, 0x00, 0x00, 0x32, 0x3E, 0xF7},
         0x100000,
         50},
        {"tone temporary area 2",
         {0xF0, 0x41, 0x10, 0x16, 0x11, 0x04, 0x01, 0x76, 0x00, 0x01, 0x76, 0x0E, 0xF7},
         0x040176,
         246},
        {"four patches",
         {0xF0, 0x41, 0x10, 0x16, 0x11, 0x07, 0x00, 0x00, 0x00, 0x01, 0x18, 0x60, 0xF7},
         0x070000,
         152},
    };
    for (const ExactRequest& c : cases) {
        SCOPED_TRACE(c.what);
        VirtualD10 synth;
        const auto replies = synth.Receive(c.request);
        ASSERT_EQ(replies.size(), 1u);
        const Bytes data = Stored(synth, c.address, c.size);
        ASSERT_EQ(data.size(), static_cast<std::size_t>(c.size));
        // The reply's checksum runs over the address and the data, so both are gathered here
        // before the full message is put together.
        Bytes summed = {c.request[5], c.request[6], c.request[7]};
        summed.insert(summed.end(), data.begin(), data.end());
        Bytes expected = {0xF0, 0x41, 0x10, 0x16, 0x12, c.request[5], c.request[6], c.request[7]};
        expected.insert(expected.end(), data.begin(), data.end());
        expected.push_back(Checksum(summed));
        expected.push_back(0xF7);
        EXPECT_EQ(replies[0], expected);
    }
}

TEST(VirtualD10Request, RepliesCarryTheFactoryContents) {
    VirtualD10 synth;
    const Bytes system = Read(synth, 0x100000, 50);
    ASSERT_EQ(system.size(), 50u);
    // System bytes 13 to 21 are the zero-based MIDI channels of the eight parts and then the
    // rhythm part, which is why the row jumps from 7 to 9.
    EXPECT_EQ(Bytes(system.begin() + 13, system.begin() + 22), (Bytes{0, 1, 2, 3, 4, 5, 6, 7, 9}));

    const Bytes patches = Read(synth, 0x070000, 152);
    ASSERT_EQ(patches.size(), 152u);
    // A patch takes 38 bytes with its 16-character name at offset 21, padded with spaces; the
    // second patch starts at 38.
    EXPECT_EQ(std::string(patches.begin() + 21, patches.begin() + 37), "Warm Piano      ");
    EXPECT_EQ(std::string(patches.begin() + 38 + 21, patches.begin() + 38 + 37),
              "Warm E.Piano    ");
}

TEST(VirtualD10Request, SplitsLargeRangesAt256DataBytes) {
    VirtualD10 synth;
    const auto replies = synth.Receive(Rq1(0x080000, 600));
    ASSERT_EQ(replies.size(), 3u);
    // 256 bytes are two steps of 128, so the middle address byte goes up by 2 from reply to reply.
    // The last one carries 600 - 512 = 88 bytes.
    const SynthAddress starts[] = {0x080000, 0x080200, 0x080400};
    const std::size_t sizes[] = {256, 256, 88};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(replies[i][5], starts[i] >> 16);
        EXPECT_EQ(replies[i][6], (starts[i] >> 8) & 0x7F);
        EXPECT_EQ(replies[i][7], starts[i] & 0x7F);
        EXPECT_EQ(DataOf(replies[i]), Stored(synth, starts[i], static_cast<int>(sizes[i])));
    }
}

TEST(VirtualD10Request, IgnoresWhatHardwareIgnores) {
    Bytes badChecksum = Rq1(0x100000, 50);
    // Index 11 is the checksum, after five header and six body bytes.
    badChecksum[11] ^= 0x01;
    Bytes otherModel = Rq1(0x100000, 50);
    otherModel[3] = 0x14;
    Bytes otherMaker = Rq1(0x100000, 50);
    otherMaker[1] = 0x43;
    Bytes unterminated = Rq1(0x100000, 50);
    unterminated.pop_back();
    Bytes statusInside = Rq1(0x100000, 50);
    // Index 9 is the middle size byte. Adding 128 to it leaves the sum modulo 128 as it was, so
    // the checksum still matches and the set top bit alone must get the message refused.
    statusInside[9] = 0x80;
    // The two crossing ranges are one byte too long: the patch area has 38 bytes, and 0x030100
    // lies 128 bytes into the 144 of the timbre area, which leaves 16. Such a request gets no
    // answer at all, not a shortened one.
    const std::vector<std::pair<const char*, Bytes>> cases = {
        {"wrong checksum", badChecksum},
        {"other device identifier", Rq1(0x100000, 50, 0x11)},
        {"other model", otherModel},
        {"other manufacturer", otherMaker},
        {"no end byte", unterminated},
        {"status byte inside", statusInside},
        {"crosses the patch area's end", Rq1(0x030400, 39)},
        {"crosses the timbre area's end", Rq1(0x030100, 17)},
        {"hole between areas", Rq1(0x030340, 4)},
        {"before the first area", Rq1(0x020000, 1)},
        {"write request area", Rq1(0x400000, 2)},
        {"nothing asked", Rq1(0x100000, 0)},
        {"empty message", {}},
        {"lone start byte", {0xF0}},
    };
    for (const auto& [what, message] : cases) {
        SCOPED_TRACE(what);
        VirtualD10 synth;
        EXPECT_TRUE(synth.Receive(message).empty());
    }
}

TEST(VirtualD10Request, AnswersItsOwnDeviceIdentifier) {
    VirtualD10Options options;
    options.deviceId = 0x1F;
    VirtualD10 synth(options);
    // The first request goes to the default 0x10, which this instrument no longer answers to.
    EXPECT_TRUE(synth.Receive(Rq1(0x100000, 50)).empty());
    const auto replies = synth.Receive(Rq1(0x100000, 50, 0x1F));
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0][2], 0x1F);
}

TEST(VirtualD10DataSet, WritesIntoMemoryAndIgnoresForeignOnes) {
    VirtualD10 synth;
    synth.Receive(EncodedDataSet(0x100021, {55, 66}));
    EXPECT_EQ(Read(synth, 0x100021, 2), (Bytes{55, 66}));

    Bytes badChecksum = EncodedDataSet(0x100021, {1, 2});
    // With two data bytes the checksum sits at index 10. The two refused messages carry different
    // values, so a failure shows which of them got in.
    badChecksum[10] ^= 0x01;
    synth.Receive(badChecksum);
    synth.Receive(EncodedDataSet(0x100021, {3, 4}, 0x11));
    EXPECT_EQ(Read(synth, 0x100021, 2), (Bytes{55, 66}));
}

TEST(VirtualD10DataSet, ClipsAtTheEndOfItsArea) {
    VirtualD10 synth;
    const Bytes toneTemps = Stored(synth, 0x040000, 8 * 246);
    // Offset 32 of the 38-byte patch area: six bytes fit and four are cut off. They must not run
    // on into the tone temporary areas at 0x040000. Unlike a request that crosses an end, a data
    // set is stored as far as it fits.
    synth.Receive(EncodedDataSet(0x030420, Bytes(10, 0x55)));
    EXPECT_EQ(Stored(synth, 0x030420, 6), Bytes(6, 0x55));
    EXPECT_EQ(Stored(synth, 0x040000, 8 * 246), toneTemps);
}

TEST(VirtualD10DataSet, LeavesPresetTonesAndHolesAlone) {
    VirtualD10 synth;
    const Bytes preset = ToneBytes(synth, kGroupB, 5);
    // 0x0A * 128 = 1280 = 5 * 256, the start of tone 5 in its group.
    synth.Receive(EncodedDataSet(0x0B0A00, Bytes(20, 0x11)));
    EXPECT_EQ(ToneBytes(synth, kGroupB, 5), preset);
    EXPECT_EQ(Read(synth, 0x0B0A00, 10), Bytes(preset.begin(), preset.begin() + 10));

    // A write into a hole must not make the hole readable, so the request still gets no reply.
    synth.Receive(EncodedDataSet(0x030340, {1, 2, 3}));
    EXPECT_TRUE(synth.Receive(Rq1(0x030340, 3)).empty());
}

TEST(VirtualD10Mode, TimbreTemporaryAreaTakesWritesOnlyInMultiTimbralMode) {
    struct Case {
        SynthMode mode;
        bool changes;
    };
    for (const Case c :
         {Case{SynthMode::MultiTimbral, true}, Case{SynthMode::Performance, false}}) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        VirtualD10 synth = InMode(c.mode);
        const std::uint8_t initial = Read(synth, 0x030000, 1).at(0);
        // 3 - initial never equals initial, since no whole number is half of 3, and it stays
        // within the tone groups 0 to 3. A write that is taken therefore always shows.
        synth.Receive(EncodedDataSet(0x030000, {static_cast<std::uint8_t>(3 - initial)}));
        const std::uint8_t after = Read(synth, 0x030000, 1).at(0);
        EXPECT_EQ(after != initial, c.changes);
    }
}

TEST(VirtualD10Mode, SwitchingRecallsTheModesTones) {
    VirtualD10 synth = InMode(SynthMode::MultiTimbral);
    const auto patch = synth.Memory().Bytes(InstrumentArea::PatchTemp);
    synth.SetMode(SynthMode::Performance);
    // Patch bytes 4 and 5 name the upper tone's group and number, bytes 2 and 3 the lower one's.
    // The upper tone goes to the first tone temporary area although it comes second in the patch.
    EXPECT_EQ(ToneTempBytes(synth, 0), ToneBytes(synth, patch[4], patch[5]));
    EXPECT_EQ(ToneTempBytes(synth, 1), ToneBytes(synth, patch[2], patch[3]));
    synth.SetMode(SynthMode::MultiTimbral);
    // Back in multi-timbral mode the first area follows part 1's timbre again, whose first two
    // bytes are the group and number.
    const auto part1 = synth.Memory().PartTimbre(0);
    EXPECT_EQ(ToneTempBytes(synth, 0), ToneBytes(synth, part1[0], part1[1]));
}

TEST(VirtualD10ProgramChange, PerformanceModeLoadsPatchAndItsTwoTones) {
    VirtualD10 synth = InMode(SynthMode::Performance);
    // The program number is the zero-based patch slot, so program 70 is compared with slot 70.
    const Bytes patch = Stored(synth, PatchMemoryAddress(70), 38);
    synth.Receive(Bytes{0xC0, 70});
    EXPECT_EQ(Read(synth, 0x030400, 38), patch);
    EXPECT_EQ(Read(synth, 0x040000, 246), ToneBytes(synth, patch[4], patch[5]));
    EXPECT_EQ(Read(synth, 0x040176, 246), ToneBytes(synth, patch[2], patch[3]));
    EXPECT_EQ(patch[2], kGroupI) << "bank B patches play a memory tone below";
}

TEST(VirtualD10ProgramChange, MultiTimbralModeLoadsTimbreIntoEveryPartOnTheChannel) {
    VirtualD10 synth = InMode(SynthMode::MultiTimbral);
    // Channels start at system offset 13, one byte for each part counted from zero, and the value
    // 2 means channel 3.
    synth.Receive(EncodedDataSet(0x100000 + 13 + 5, {2})); // part 6 joins part 3 on channel 3
    const Bytes timbre = Stored(synth, TimbreMemoryAddress(64), 8);
    // Sixteen bytes are the whole of part 1, which listens on channel 1 and must stay as it is.
    const Bytes part1 = Stored(synth, 0x030000, 16);
    synth.Receive(Bytes{0xC2, 64});
    // Part indexes count from zero, so these are parts 3 and 6. The eight timbre bytes and the
    // tone they refer to must both arrive.
    for (int part : {2, 5}) {
        SCOPED_TRACE(part);
        EXPECT_EQ(Read(synth, TimbreTempAddress(part), 8), timbre);
        EXPECT_EQ(ToneTempBytes(synth, part), ToneBytes(synth, kGroupB, 0));
    }
    EXPECT_EQ(Stored(synth, 0x030000, 16), part1);
}

TEST(VirtualD10ProgramChange, IgnoredWhereNoPartListens) {
    const std::vector<std::pair<SynthMode, Bytes>> cases = {
        {SynthMode::Performance, {0xC1, 5}},     // part 2's channel
        {SynthMode::MultiTimbral, {0xC9, 5}},    // the rhythm part's channel
        {SynthMode::MultiTimbral, {0xCF, 5}},    // no part
        {SynthMode::MultiTimbral, {0xC0}},       // cut short
        {SynthMode::MultiTimbral, {0xC0, 0x85}}, // not a data byte
    };
    for (const auto& [mode, message] : cases) {
        SCOPED_TRACE(message[0]);
        VirtualD10 synth = InMode(mode);
        // The three copies cover what a program change can load: the timbres of all parts, the
        // patch and the eight tones.
        const Bytes before = Stored(synth, 0x030000, 144);
        const Bytes patch = Stored(synth, 0x030400, 38);
        const Bytes tones = Stored(synth, 0x040000, 8 * 246);
        synth.Receive(message);
        EXPECT_EQ(Stored(synth, 0x030000, 144), before);
        EXPECT_EQ(Stored(synth, 0x030400, 38), patch);
        EXPECT_EQ(Stored(synth, 0x040000, 8 * 246), tones);
    }
}

TEST(VirtualD10ToneReference, WritingItLoadsTheTone) {
    struct Case {
        const char* what;
        SynthMode mode;
        SynthAddress address;
        Bytes reference;
        int toneTemp;
    };
    // Parts lie 16 bytes apart, so part 4 starts at 0x030030 and its tone number is the byte
    // after. The patch keeps its lower tone reference at offset 2 and its upper one at offset 4.
    const std::vector<Case> cases = {
        {"part 4 timbre", SynthMode::MultiTimbral, 0x030030, {1, 5}, 3},
        {"part 4 tone number alone", SynthMode::MultiTimbral, 0x030031, {9}, 3},
        {"patch upper tone", SynthMode::Performance, 0x030404, {2, 7}, 0},
        {"patch lower tone", SynthMode::Performance, 0x030402, {3, 63}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VirtualD10 synth = InMode(c.mode);
        synth.Receive(EncodedDataSet(c.address, c.reference));
        // When the number alone was sent, the reference starts one byte earlier. The group stays
        // as it was, so it has to be read from memory to know which tone to expect.
        const Bytes ref = Stored(synth, c.address - (c.reference.size() == 1 ? 1 : 0), 2);
        EXPECT_EQ(Read(synth, ToneTempAddress(c.toneTemp, 0), 246),
                  ToneBytes(synth, ref[0], ref[1]));
    }
}

TEST(VirtualD10ToneReference, OtherBytesAndRefusedWritesLoadNothing) {
    VirtualD10 multi = InMode(SynthMode::MultiTimbral);
    const Bytes tone = ToneTempBytes(multi, 0);
    multi.Receive(EncodedDataSet(0x030002, {30})); // key shift of part 1
    EXPECT_EQ(ToneTempBytes(multi, 0), tone);

    VirtualD10 performance = InMode(SynthMode::Performance);
    // Covers all eight tone temporary areas, so a tone loaded into the wrong one is noticed as
    // well.
    const Bytes tones = Stored(performance, 0x040000, 8 * 246);
    performance.Receive(EncodedDataSet(0x030010, {1, 9}));  // part 2, refused in this mode
    performance.Receive(EncodedDataSet(0x030404, {3, 64})); // no tone 64 in a group
    EXPECT_EQ(Stored(performance, 0x040000, 8 * 246), tones);
}

TEST(VirtualD10WriteRequest, StoresTheTemporaryAreaIntoTheSlot) {
    VirtualD10 synth = InMode(SynthMode::MultiTimbral);
    synth.Receive(EncodedDataSet(ToneTempAddress(2, 0), Bytes(10, 'T')));
    // The low address byte is twice the index of the temporary area, so 4 means the third one. The
    // first data byte is the target slot, here 16.
    synth.Receive(EncodedDataSet(0x400004, {16, 0}));
    EXPECT_EQ(Read(synth, ToneMemoryAddress(16), 246), ToneTempBytes(synth, 2));
    // 0x20 * 128 = 4096 = 16 * 256, the start of slot 16, since tones in memory lie 256 bytes
    // apart although they hold 246.
    EXPECT_EQ(Read(synth, 0x082000, 10), Bytes(10, 'T'));

    synth.Receive(EncodedDataSet(0x030050, {3, 33, 20}));
    // 0x0A is 2 * 5, which is part 6, whose area starts at 0x030050. Slot 64 of the eight-byte
    // timbres is at 512, or 0x050400.
    synth.Receive(EncodedDataSet(0x40010A, {64, 0}));
    EXPECT_EQ(Read(synth, 0x050400, 8), Stored(synth, 0x030050, 8));

    // Fills the 16-character name at offset 21, so the stored patch differs from what the slot
    // held unless that had the same name.
    synth.Receive(EncodedDataSet(0x030415, Bytes(16, 'P')));
    synth.Receive(EncodedDataSet(0x400300, {127, 0}));
    EXPECT_EQ(Read(synth, 0x07255A, 38), Stored(synth, 0x030400, 38));
}

TEST(VirtualD10WriteRequest, OutOfRangeSlotsAndAddressesStoreNothing) {
    VirtualD10 synth;
    // Full copies of the three memories, so a write that lands in the wrong slot is caught too.
    const Bytes toneMemory = Stored(synth, 0x080000, 64 * 256);
    const Bytes timbres = Stored(synth, 0x050000, 1024);
    const Bytes patches = Stored(synth, 0x070000, 128 * 38);
    synth.Receive(EncodedDataSet(0x400000, {64, 0})); // tone memory has 64 slots
    synth.Receive(EncodedDataSet(0x400010, {1, 0}));  // no tone temporary area 9
    synth.Receive(EncodedDataSet(0x400101, {1, 0}));  // between two parts
    synth.Receive(EncodedDataSet(0x400302, {1, 0}));  // beside the patch request
    EXPECT_EQ(Stored(synth, 0x080000, 64 * 256), toneMemory);
    EXPECT_EQ(Stored(synth, 0x050000, 1024), timbres);
    EXPECT_EQ(Stored(synth, 0x070000, 128 * 38), patches);
}

TEST(VirtualD10WithoutPatchArea, NeitherAnswersNorTakesPatches) {
    VirtualD10Options options;
    options.patchAreaPresent = false;
    options.mode = SynthMode::Performance;
    VirtualD10 synth(options);
    EXPECT_FALSE(synth.PatchAreaPresent());
    EXPECT_TRUE(synth.Receive(Rq1(0x030400, 2)).empty());
    EXPECT_TRUE(synth.Receive(Rq1(0x070000, 152)).empty());
    // With the patch area present, the tone reference and the program change below would each load
    // tones in performance mode, so unchanged tones show that both were ignored.
    const Bytes tones = Stored(synth, 0x040000, 8 * 246);
    synth.Receive(EncodedDataSet(0x030404, {1, 1}));
    synth.Receive(EncodedDataSet(0x400300, {0, 0}));
    synth.Receive(Bytes{0xC0, 3});
    EXPECT_TRUE(synth.Receive(Rq1(0x030400, 2)).empty());
    EXPECT_EQ(Stored(synth, 0x040000, 8 * 246), tones);
    EXPECT_EQ(Read(synth, 0x100000, 50).size(), 50u) << "the rest answers as usual";
}

} // namespace
} // namespace varnock
