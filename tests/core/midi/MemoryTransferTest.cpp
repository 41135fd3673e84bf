/*
 * Tests how the program reads the instrument's memory into its image and how it finds out the
 * synth's mode. A scripted instrument records the requests and data sets it gets, can be told to
 * stay silent, and works with a scripted prompter that supplies the user's answers. The
 * ReadSynthMemory tests check which blocks are requested, in what order, where the bytes land, and
 * what silence, Ignore, Cancel and Abort do. The EnsureSynthMode tests follow the exchange message
 * by message: a test write to the first timbre byte, a read back, and the restoring of what the
 * write disturbed.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "core/midi/BusyCursor.h"
#include "core/midi/MemoryTransfer.h"
#include "tests/support/DataSets.h"
#include "tests/support/LinkFixture.h"

namespace varnock::testsupport {
namespace {

using Requests = std::vector<std::pair<SynthAddress, int>>;

// Writes one letter for each Begin and a dot for each End, so "L." stands for one logo cursor that
// was also taken down again.
class CursorLog : public BusyCursor {
  public:
    void Begin(CursorShape shape) override { log += shape == CursorShape::Logo ? "L" : "W"; }
    void End() override { log += "."; }
    std::string log;
};

class ReadSynthMemoryTest : public ScriptedLinkFixture {
  protected:
    void SetUp() override {
        ScriptedLinkFixture::SetUp();
        link_.busyCursor = &cursor_;
    }
    // Returns just the requests this call caused. The position is kept as a count and not as an
    // iterator, because the list grows during the read and may move.
    Requests Read(unsigned flags, unsigned mask, TransferStatus expected = TransferStatus::Done) {
        const std::size_t before = instrument_.Requests().size();
        EXPECT_EQ(ReadSynthMemory(link_, memory_, flags, mask), expected);
        return Requests(instrument_.Requests().begin() + before, instrument_.Requests().end());
    }
    CursorLog cursor_;
};

// The two-byte request that ReadSynthMemory uses to see whether the patch area answers. It is sent
// even when no flag asks for patches, until silence has marked the area as absent.
const std::pair<SynthAddress, int> kProbe{0x030400, 2};

// Addresses carry seven bits in each byte, so a step of 246 bytes is 1 * 128 + 118, or 01 76. From
// 04 01 76 the next step gives 76 + 76 = 236 = 128 + 108 in the low byte, which carries one and
// makes 04 03 6C.
Requests Tones(std::initializer_list<int> ns) {
    const SynthAddress tones[] = {0x040000, 0x040176, 0x04036C, 0x040562,
                                  0x040758, 0x04094E, 0x040B44, 0x040D3A};
    Requests r;
    for (int n : ns) {
        r.emplace_back(tones[n], 246);
    }
    return r;
}

Requests Join(std::initializer_list<Requests> parts) {
    Requests all;
    for (const Requests& p : parts) {
        all.insert(all.end(), p.begin(), p.end());
    }
    return all;
}

TEST_F(ReadSynthMemoryTest, ToneMaskAndFlagsChooseTheToneRequests) {
    // Flag 0x10 asks for the eight tones and 0x80 for the first two, and with both set the eight
    // win. The mask then picks among them by bit: 0x05 leaves tones 0 and 2 of eight, 0x02 leaves
    // tone 1 of two. A mask without a tone flag reads no tone. The last two rows show that the
    // timbre area comes before the probe and the patch area after it.
    struct Case {
        unsigned flags;
        unsigned mask;
        Requests expected;
    } const cases[] = {
        {0x10, 0x05, Join({{kProbe}, Tones({0, 2})})},
        {0x80, 0xFF, Join({{kProbe}, Tones({0, 1})})},
        {0x90, 0xFF, Join({{kProbe}, Tones({0, 1, 2, 3, 4, 5, 6, 7})})},
        {0x80, 0x02, Join({{kProbe}, Tones({1})})},
        {0x00, 0xFF, {kProbe}},
        {0xA0, 0xFF, Join({{kProbe, {0x030400, 38}}, Tones({0, 1})})},
        {0x50, 0xFF, Join({{{0x030000, 128}, kProbe}, Tones({0, 1, 2, 3, 4, 5, 6, 7})})},
    };
    for (const Case& c : cases) {
        midi_.ClearSent();
        EXPECT_EQ(Read(c.flags, c.mask), c.expected) << std::hex << c.flags << " " << c.mask;
        std::vector<Bytes> wire;
        for (const auto& [address, size] : c.expected) {
            wire.push_back(HandRequest(address, size));
        }
        // The same list is compared as raw messages too, so the encoding of address and size is
        // covered as well as the choice of blocks.
        EXPECT_EQ(TakeSent(), wire) << std::hex << c.flags << " " << c.mask;
    }
}

TEST_F(ReadSynthMemoryTest, ReadsEverythingInOrder) {
    const Requests requests = Read(kReadAll, kAllTones);
    // In order: system, part timbres, 8 timbre blocks, probe, patch area, 32 patch blocks, 64 tone
    // names and 8 tones, 116 requests in all. The fixed indices below depend on this.
    ASSERT_EQ(requests.size(), 1u + 1 + 8 + 1 + 1 + 32 + 64 + 8);
    EXPECT_EQ(requests[0], (std::pair<SynthAddress, int>{0x100000, 50}));
    EXPECT_EQ(requests[1], (std::pair<SynthAddress, int>{0x030000, 128}));
    // A block is 128 bytes, which in seven-bit addressing is a step of exactly 01 00.
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(requests[2 + k], (std::pair<SynthAddress, int>{0x050000 + 0x100u * k, 128}));
    }
    EXPECT_EQ(requests[10], kProbe);
    EXPECT_EQ(requests[11], (std::pair<SynthAddress, int>{0x030400, 38}));
    // Four patches of 38 bytes make a block of 152, a step of 01 18. Block 31 starts at 31 * 152 =
    // 4712 = 36 * 128 + 104, hence 07 24 68.
    const SynthAddress patchBlocks[] = {0x070000, 0x070118, 0x070230};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(requests[12 + k], (std::pair<SynthAddress, int>{patchBlocks[k], 152}));
    }
    EXPECT_EQ(requests[12 + 31], (std::pair<SynthAddress, int>{0x072468, 152}));
    // Only the ten name bytes of each tone slot are fetched. Slots lie 256 bytes apart, which is
    // 02 00 in seven-bit addressing.
    for (int t = 0; t < 64; ++t) {
        EXPECT_EQ(requests[44 + t], (std::pair<SynthAddress, int>{0x080000 + 0x200u * t, 10}));
    }
    EXPECT_EQ(Requests(requests.end() - 8, requests.end()), Tones({0, 1, 2, 3, 4, 5, 6, 7}));

    // The bytes on the wire for one block, with the 7-bit size.
    const auto& sent = midi_.LongSent();
    // Size 152 goes out as 00 01 18. Address and size bytes add up to 7 + 1 + 24 = 32, so the
    // checksum is 128 - 32 = 96, or 0x60.
    EXPECT_EQ(sent[12], (Bytes{0xF0, 0x41, 0x10, 0x16, 0x11, 0x07, 0x00, 0x00, 0x00, 0x01, 0x18,
                               0x60, 0xF7}));
    EXPECT_EQ(cursor_.log, "L.");
}

TEST_F(ReadSynthMemoryTest, PutsEachAreaWhereItBelongs) {
    // Each area gets a pattern with a seed of its own, so bytes stored in the wrong area show up
    // as a mismatch.
    const Bytes system = Pattern(50, 1), timbreTemp = Pattern(128, 2), patchTemp = Pattern(38, 3);
    instrument_.Fill(0x100000, system);
    instrument_.Fill(0x030000, timbreTemp);
    instrument_.Fill(0x030400, patchTemp);
    const Bytes timbreBlock5 = Pattern(128, 4);
    instrument_.Fill(0x050500, timbreBlock5);
    const Bytes patchBlock1 = Pattern(152, 5);
    instrument_.Fill(0x070118, patchBlock1);
    instrument_.Fill(0x080000 + 0x200 * 63,
                     Bytes{'S', 'y', 'n', 't', 'h', ' ', 'B', 'a', 's', 's'});
    const Bytes tone3 = Pattern(246, 6);
    instrument_.Fill(0x04036C, tone3);

    Read(kReadAll, kAllTones);
    EXPECT_EQ(Bytes(memory_.systemArea.begin(), memory_.systemArea.end()), system);
    // Part timbres lie 16 bytes apart on the instrument, but the image keeps only the first 7
    // bytes of each.
    for (int p = 0; p < 8; ++p) {
        EXPECT_EQ(Bytes(memory_.partTimbres[p].bytes.begin(), memory_.partTimbres[p].bytes.end()),
                  Bytes(timbreTemp.begin() + 16 * p, timbreTemp.begin() + 16 * p + 7));
    }
    EXPECT_EQ(Bytes(memory_.patchTemp.begin(), memory_.patchTemp.end()), patchTemp);
    // Block 5 holds timbres 5 * 16 = 80 to 95, 8 bytes each, with tone group and tone number as
    // the first two bytes.
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(memory_.timbreMemory[80 + i].toneGroup, timbreBlock5[8 * i]);
        EXPECT_EQ(memory_.timbreMemory[80 + i].toneNumber, timbreBlock5[8 * i + 1]);
    }
    // Block 1 holds patches 4 to 7. Of each 38-byte patch the summary keeps the four tone bytes
    // from offset 2 and the 16 name characters from offset 21, followed by a terminating zero.
    for (int i = 0; i < 4; ++i) {
        const PatchSummary& s = memory_.patchSummaries[4 + i];
        EXPECT_EQ(Bytes(s.toneRefs.begin(), s.toneRefs.end()),
                  Bytes(patchBlock1.begin() + 38 * i + 2, patchBlock1.begin() + 38 * i + 6));
        EXPECT_EQ(Bytes(s.name.begin(), s.name.begin() + 16),
                  Bytes(patchBlock1.begin() + 38 * i + 21, patchBlock1.begin() + 38 * i + 37));
        EXPECT_EQ(s.name[16], '\0');
    }
    // Names of the tone memory start at index 128 of the table, so the last slot, 63, is entry
    // 191.
    EXPECT_STREQ(memory_.toneNames[128 + 63].data(), "Synth Bass");
    EXPECT_EQ(Bytes(memory_.toneTemps[2].begin(), memory_.toneTemps[2].end()), tone3);
}

TEST_F(ReadSynthMemoryTest, MissingPatchAreaCosts800MsOnceAndIsLeftOutThereafter) {
    // With no flags set the probe is the only request, so the 800 ms are the cost of its two tries
    // alone. Silence here clears patchAreaPresent without asking the user.
    instrument_.For(0x030400).silent = true;
    std::uint32_t start = clock_.Milliseconds();
    EXPECT_EQ(Read(0, 0), (Requests{kProbe, kProbe})) << "one request, two tries";
    EXPECT_EQ(clock_.Milliseconds() - start, 800u);
    EXPECT_FALSE(link_.patchAreaPresent);
    EXPECT_TRUE(prompter_.Prompts().empty());

    start = clock_.Milliseconds();
    // Both patch flags are set, yet only the system area is requested: neither the patch blocks
    // nor the probe are tried again on this link.
    const Requests again = Read(ReadPatchTemp | ReadPatchMemory | ReadSystem, 0);
    EXPECT_EQ(again, (Requests{{0x100000, 50}}));
    EXPECT_EQ(clock_.Milliseconds() - start, 0u);
}

TEST_F(ReadSynthMemoryTest, AbortEndsTheReadAndIgnoreSkipsOneBlock) {
    // Silent block 3 covers timbres 48 to 63, and block 4 begins at timbre 64. The values planted
    // at 48 and 64 show which blocks were written to the image.
    instrument_.For(0x050300).silent = true;
    prompter_.Answer(PromptButton::Ignore);
    memory_.timbreMemory[48].toneNumber = 99;
    instrument_.Fill(0x050400, Bytes{5, 6});
    const Requests ignored = Read(ReadTimbreMemory, 0);
    EXPECT_EQ(ignored.size(), 8u + 1 + 1) << "block 3 twice, then the rest and the probe";
    EXPECT_EQ(memory_.timbreMemory[48].toneNumber, 99) << "the ignored block is unchanged";
    EXPECT_EQ(memory_.timbreMemory[64].toneGroup, 5);

    prompter_.Answer(PromptButton::Abort);
    memory_.timbreMemory[64].toneGroup = 77;
    const Requests aborted = Read(kReadAll, kAllTones, TransferStatus::Aborted);
    EXPECT_EQ(aborted.back(), (std::pair<SynthAddress, int>{0x050300, 128}));
    // System, part timbres, timbre blocks 0 to 3 and the second try of block 3; nothing follows
    // the abort.
    EXPECT_EQ(aborted.size(), 2u + 4 + 1);
    EXPECT_EQ(memory_.timbreMemory[64].toneGroup, 77) << "blocks after the abort are not read";
    // Both reads took the cursor down, the aborted one included.
    EXPECT_EQ(cursor_.log, "L.L.");
}

TEST_F(ReadSynthMemoryTest, ToneRequestsOfferRetryCancelAndCancelSkipsATone) {
    instrument_.For(0x040176).silent = true;
    prompter_.Answer(PromptButton::Cancel);
    // Tone 1 is tried twice and then given up, but the read as a whole still ends as Done.
    EXPECT_EQ(Read(ReadTwoToneTemps, kAllTones), Join({{kProbe}, Tones({0, 1, 1})}));
    ASSERT_EQ(prompter_.Prompts().size(), 1u);
    EXPECT_EQ(prompter_.Prompts()[0].buttons, PromptButtons::RetryCancel);
}

class EnsureSynthModeTest : public ScriptedLinkFixture {
  protected:
    void SetUp() override {
        ScriptedLinkFixture::SetUp();
        // Tone area 1 is filled in the image, not in the instrument. The restoring data set is
        // built from the image, and shows up below as "246:28".
        const Bytes tone1 = Pattern(246, 3);
        std::copy(tone1.begin(), tone1.end(), memory_.toneTemps[0].begin());
    }

    // The instrument's side of the conversation, as (command, address, first byte).
    std::vector<std::string> Conversation() {
        std::vector<std::string> lines;
        for (const Bytes& m : TakeSent()) {
            char line[48];
            if (m[4] == 0x11) {
                std::snprintf(line, sizeof line, "RQ1 %06X", MessageAddress(m));
            } else {
                // Ten bytes of a data set are not data: five of header, three of address, the
                // checksum and the end byte. The first data byte is therefore at index 8.
                std::snprintf(line, sizeof line, "DT1 %06X %u:%02X", MessageAddress(m),
                              static_cast<unsigned>(m.size() - 10), m[8]);
            }
            lines.push_back(line);
        }
        return lines;
    }
};

TEST_F(EnsureSynthModeTest, MultiTimbralInMultiTimbralMode) {
    // The test write must differ from the byte found, or the read back could not show whether it
    // took effect: 0 is replaced by 3 here, and 2 by 1 in the next test. The old byte goes back
    // first and the tone after it, since writing the timbre byte reloads the tone.
    instrument_.At(0x030000) = 0;
    EXPECT_EQ(EnsureSynthMode(link_, memory_, SynthMode::MultiTimbral, true),
              (ModeCheck{TransferStatus::Done, SynthMode::MultiTimbral}));
    EXPECT_EQ(Conversation(),
              (std::vector<std::string>{"RQ1 030000", "DT1 030000 1:03", "RQ1 030000",
                                        "DT1 030000 1:00", "DT1 040000 246:28"}));
    EXPECT_TRUE(prompter_.Prompts().empty());
    EXPECT_EQ(instrument_.At(0x030000), 0);
}

TEST_F(EnsureSynthModeTest, PerformanceInPerformanceMode) {
    instrument_.SetMode(SynthMode::Performance);
    instrument_.At(0x030000) = 2;
    EXPECT_EQ(EnsureSynthMode(link_, memory_, SynthMode::Performance, true),
              (ModeCheck{TransferStatus::Done, SynthMode::Performance}));
    // Two reads come before the test write here, against one in the test above.
    EXPECT_EQ(Conversation(),
              (std::vector<std::string>{"RQ1 030000", "RQ1 030000", "DT1 030000 1:01", "RQ1 030000",
                                        "DT1 030000 1:02", "DT1 040000 246:28"}));
}

TEST_F(EnsureSynthModeTest, WrongModeAsksAndReadsAgainAfterTheSwitch) {
    struct Case {
        SynthMode wanted;
        SynthMode actual;
        const char* text;
        Requests reread;
        std::uint8_t lastWrite; // restoring 1 after the test wrote 2 or 1
    } const cases[] = {
        {SynthMode::MultiTimbral, SynthMode::Performance, "Set Synth to Multi-Timbral Mode",
         Join({{{0x030000, 128}, kProbe}, Tones({0, 1, 2, 3, 4, 5, 6, 7})}), 0x01},
        {SynthMode::Performance, SynthMode::MultiTimbral, "Set Synth to Performance Mode",
         Join({{kProbe, {0x030400, 38}}, Tones({0, 1})}), 0x01},
    };
    for (const Case& c : cases) {
        instrument_.SetMode(c.actual);
        instrument_.At(0x030000) = 1;
        prompter_.ClearPrompts();
        // The mode changes while the box is up, as if the user had set it on the instrument before
        // pressing OK, so the check that follows finds the wanted mode.
        prompter_.onShow = [&](const Prompt&) { instrument_.SetMode(c.wanted); };
        prompter_.Answer(PromptButton::Ok);
        const std::size_t before = instrument_.Requests().size();
        EXPECT_EQ(EnsureSynthMode(link_, memory_, c.wanted, true),
                  (ModeCheck{TransferStatus::Done, c.wanted}));
        ASSERT_EQ(prompter_.Prompts().size(), 1u);
        EXPECT_EQ(prompter_.Prompts()[0].text, c.text);
        EXPECT_EQ(prompter_.Prompts()[0].caption, "WRONG SYNTHESIZER MODE");
        EXPECT_EQ(prompter_.Prompts()[0].icon, PromptIcon::Exclamation);
        EXPECT_EQ(prompter_.Prompts()[0].buttons, PromptButtons::OkCancel);
        EXPECT_EQ(prompter_.Prompts()[0].owner, nullptr);
        const Requests all(instrument_.Requests().begin() + before, instrument_.Requests().end());
        // Only the end of the request list is compared, because the mode checks come first. The
        // reread depends on the mode: part timbres and eight tones for Multi-Timbral, the patch
        // area and two tones for Performance.
        EXPECT_EQ(Requests(all.end() - c.reread.size(), all.end()), c.reread);
        const auto& written = instrument_.DataSets();
        // Searches backwards for the latest write to the test byte, which has to be the restoring
        // one.
        const auto lastTestWrite = std::find_if(written.rbegin(), written.rend(),
                                                [](const auto& d) { return d.first == 0x030000; });
        ASSERT_NE(lastTestWrite, written.rend());
        EXPECT_EQ(lastTestWrite->second, Bytes{c.lastWrite}) << "the test byte is put back";
    }
}

// The test write reloads part 1's tone, so tone area 1 goes back with the
// test byte before the box, whatever the user answers.
TEST_F(EnsureSynthModeTest, CancelRestoresTheTestByteAndPartOnesTone) {
    instrument_.SetMode(SynthMode::MultiTimbral);
    instrument_.At(0x030000) = 2;
    prompter_.Answer(PromptButton::Cancel);
    // Cancel still reports the mode that was found, and no reread follows.
    EXPECT_EQ(EnsureSynthMode(link_, memory_, SynthMode::Performance, true),
              (ModeCheck{TransferStatus::Cancelled, SynthMode::MultiTimbral}));
    EXPECT_EQ(instrument_.At(0x030000), 2);
    EXPECT_EQ(Conversation(),
              (std::vector<std::string>{"RQ1 030000", "RQ1 030000", "DT1 030000 1:01", "RQ1 030000",
                                        "DT1 030000 1:02", "DT1 040000 246:28"}));
}

TEST_F(EnsureSynthModeTest, AnAbortAfterTheTestWriteStillRestores) {
    instrument_.At(0x030000) = 0;
    // The fixture's own handler is copied before it is replaced, and is called first. The
    // instrument thus receives the test write and only then falls silent, so the read back fails
    // after the byte has already changed.
    const auto heard = midi_.onLongSent;
    midi_.onLongSent = [&, heard](const Bytes& m) {
        heard(m);
        if (m[4] == 0x12 && MessageAddress(m) == 0x030000) {
            instrument_.SwitchOff();
        }
    };
    prompter_.Answer(PromptButton::Abort);
    // The mode stays unknown because the read back got no answer in two tries. Both restoring data
    // sets are sent all the same.
    EXPECT_EQ(EnsureSynthMode(link_, memory_, SynthMode::MultiTimbral, true),
              (ModeCheck{TransferStatus::Aborted, std::nullopt}));
    EXPECT_EQ(Conversation(),
              (std::vector<std::string>{"RQ1 030000", "DT1 030000 1:03", "RQ1 030000", "RQ1 030000",
                                        "DT1 030000 1:00", "DT1 040000 246:28"}));
}

// With the last argument false no box is shown. A mode other than the wanted one comes back as
// Aborted together with the mode found, so a caller must not take Aborted to mean that the mode is
// unknown.
TEST_F(EnsureSynthModeTest, WithoutInteractionItIsAQuery) {
    instrument_.SetMode(SynthMode::Performance);
    EXPECT_EQ(EnsureSynthMode(link_, memory_, SynthMode::MultiTimbral, false),
              (ModeCheck{TransferStatus::Aborted, SynthMode::Performance}));
    instrument_.SetMode(SynthMode::MultiTimbral);
    instrument_.At(0x030000) = 3;
    midi_.ClearSent();
    EXPECT_EQ(EnsureSynthMode(link_, memory_, SynthMode::Performance, false),
              (ModeCheck{TransferStatus::Aborted, SynthMode::MultiTimbral}));
    EXPECT_EQ(instrument_.At(0x030000), 3) << "a query leaves the instrument as it found it";
    EXPECT_EQ(Conversation().back(), "DT1 040000 246:28");
    EXPECT_EQ(EnsureSynthMode(link_, memory_, SynthMode::MultiTimbral, false),
              (ModeCheck{TransferStatus::Done, SynthMode::MultiTimbral}));
    EXPECT_TRUE(prompter_.Prompts().empty());
}

TEST_F(EnsureSynthModeTest, AnAbortedReadEndsIt) {
    instrument_.SwitchOff();
    prompter_.Answer(PromptButton::Abort);
    EXPECT_EQ(EnsureSynthMode(link_, memory_, SynthMode::MultiTimbral, true),
              (ModeCheck{TransferStatus::Aborted, std::nullopt}));
    // The first read already fails, so nothing has been written and there is nothing to restore.
    EXPECT_EQ(Conversation(), (std::vector<std::string>{"RQ1 030000", "RQ1 030000"}));
}

} // namespace
} // namespace varnock::testsupport
