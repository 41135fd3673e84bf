/*
 * Checks that a library sent to the virtual instrument is read back and compared, and that a
 * mismatch is reported with the address of the data set concerned. The same library is loaded
 * twice, first into writable memory and then, with one entry added, into protected memory.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "core/history/ReadBack.h"
#include "core/library/LibraryList.h"
#include "core/library/LibraryLoad.h"
#include "tests/core/history/VirtualLinkTest.h"

namespace varnock::testsupport {
namespace {

LibraryEntry Entry(SynthAddress address, int length, std::uint8_t value) {
    LibraryEntry entry{static_cast<std::uint16_t>(length), address,
                       std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(length))};
    std::memset(entry.data.get(), value, static_cast<std::size_t>(length));
    return entry;
}

using ReadBackTest = VirtualLinkTest;

TEST_F(ReadBackTest, ALoadIntoProtectedMemoryNamesTheDataSetsItDidNotTake) {
    LibraryList library;
    // Longer than one request may ask for.
    library.Append(Entry(ToneMemoryAddress(2), kToneRecordSize, 0x21));
    library.Append(Entry(PatchMemoryAddress(5), kPatchRecordSize, 0x05));

    LoadLibrary(*link_, library, nullptr, nullptr);
    EXPECT_EQ(VerifyLoad(*link_, library, nullptr), kLoadVerified);
    EXPECT_TRUE(prompter_.Prompts().empty());

    midi_->Device().With([](VirtualD10& d) { d.SetMemoryProtect(true); });
    // The first two entries are already stored with these same bytes, so they still match under
    // protection and the new one alone differs.
    library.Append(Entry(ToneMemoryAddress(3), kToneRecordSize, 0x33));
    LoadLibrary(*link_, library, nullptr, nullptr);
    prompter_.Answer(PromptButton::Ok);
    EXPECT_EQ(VerifyLoad(*link_, library, nullptr), kLoadNotVerified);
    ASSERT_EQ(prompter_.Prompts().size(), 1u);
    const std::string& text = prompter_.Prompts()[0].text;
    // Tone slot 3 starts 3 * 256 = 768 = 6 * 128 bytes into tone memory, hence 080600. The words
    // around it show that no other address is listed.
    EXPECT_NE(text.find("at 080600. "), std::string::npos) << text;
    EXPECT_NE(text.find("memory protect"), std::string::npos);
}

} // namespace
} // namespace varnock::testsupport
