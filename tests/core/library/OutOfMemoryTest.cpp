/*
 * Makes one allocation size fail and checks that a data set of that size is dropped with one
 * message box while reading carries on. The replaced array operators act on the whole program, so
 * tests linked into it must not need a 301-byte array for anything else.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "core/library/ClassifyDataSet.h"
#include "tests/support/LibraryTestSupport.h"

// Array allocations of one odd size fail in this program, so a data set of
// that length finds no memory while everything else goes on as usual.
namespace {
constexpr std::size_t kRefusedSize = 301;
}

void* operator new[](std::size_t size) {
    if (size == kRefusedSize) {
        throw std::bad_alloc();
    }
    // malloc(0) may return null, which would pass for running out of memory, so one byte is asked
    // for instead.
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace varnock::test {
namespace {

// Building these bytes works because Bytes allocates through the plain operator new; the array
// copy made for the library is what gets refused.
const Bytes kRefused = DataSet(0x080000, Ramp(kRefusedSize));
const Bytes kSystem = DataSet(0x100000, Ramp(50));

void ExpectOneOutOfMemoryBox(const LoadedLibrary& loaded) {
    ASSERT_EQ(loaded.prompter.prompts.size(), 1u);
    const Prompt& box = loaded.prompter.prompts[0];
    EXPECT_EQ(box.text, "Out of memory at message at 0x80000");
    EXPECT_EQ(box.caption, "Varnock");
    EXPECT_EQ(box.icon, PromptIcon::Stop);
    EXPECT_EQ(box.buttons, PromptButtons::Ok);
}

TEST(OutOfMemory, TheDataSetIsDroppedWithABox) {
    LoadedLibrary loaded;
    const Bytes data = Ramp(kRefusedSize);
    EXPECT_EQ(ClassifyDataSet(loaded.library, &loaded.prompter, &loaded.display, 0x080000,
                              kRefusedSize, data.data()),
              -1);
    ExpectOneOutOfMemoryBox(loaded);
    EXPECT_TRUE(loaded.library.empty());
    EXPECT_TRUE(loaded.display.lines.empty());
}

TEST(OutOfMemory, TheExclusiveReaderGoesOnAndAddsNoKind) {
    LoadedLibrary loaded;
    EXPECT_EQ(ReadSyx(loaded, Concat({kRefused, kSystem})), FileStatus::Read);
    ExpectOneOutOfMemoryBox(loaded);
    ASSERT_EQ(loaded.library.size(), 1u);
    EXPECT_EQ(loaded.state.loadedKinds, 0x08);
}

TEST(OutOfMemory, TheMidiReaderGoesOnAndSetsEveryKind) {
    LoadedLibrary loaded;
    EXPECT_EQ(
        ReadMid(loaded, Concat({SmfHeader(1), Track(Concat({SysExEvent(kRefused),
                                                            SysExEvent(kSystem), EndOfTrack()}))})),
        FileStatus::Read);
    ExpectOneOutOfMemoryBox(loaded);
    ASSERT_EQ(loaded.library.size(), 1u);
    // The -1 for the refused data set, merged into 16 bits, sets them all, and the 0x08 of the
    // system data adds nothing. The exclusive reader above leaves such a result out.
    EXPECT_EQ(loaded.state.loadedKinds, 0xFFFF);
}

} // namespace
} // namespace varnock::test
