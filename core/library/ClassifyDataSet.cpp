/*
 * Stores each block of instrument data in a library, shows a line about it and returns the kind
 * its address belongs to. ClassifyDataSet runs the steps: StoreEntry copies the block, FindArea
 * looks its address up in kAreas, and BuildLine words the line from the area's family and the
 * block's length. A block that cannot be stored is neither shown nor classified; it yields
 * kClassifyOutOfMemory. DataSetKind gives the kind alone and stores nothing.
 */
#include "core/library/ClassifyDataSet.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "core/library/DisplayList.h"
#include "core/library/LibraryList.h"
#include "core/library/RecordText.h"
#include "core/midi/MemoryTransfer.h"
#include "core/midi/MidiLink.h"
#include "core/midi/Prompter.h"
#include "core/synth/MemoryMap.h"
#include "core/synth/ToneNames.h"
#include "core/synth/ToneRecord.h"

namespace varnock {
namespace {

constexpr const char* kTimbrePrefix = "Timbre %s";
constexpr const char* kPatchPrefix = "Patch %s";
constexpr const char* kTonePrefix = "Tone %s";
constexpr const char* kTempWord = "temp ";
constexpr const char* kMemWord = "mem ";

constexpr const char* kShortTimbreLine = "%s@ 0x%lx: %c%d";
constexpr const char* kPatchLine = "%s@ 0x%lx: %s";
constexpr const char* kToneLine = "%s @ 0x%lx: %s";
constexpr const char* kGeneralLine = "%s Msg @ 0x%lx : %ld";
constexpr const char* kSystemLine = "System @ 0x%lx : 0x%lx";

// A timbre block of exactly this length is shown by tone group and number instead of by its
// length.
constexpr int kShortTimbreLength = 10;

enum class Family { Timbre, Patch, Tone, System, Other };

struct Area {
    SynthAddress begin;
    SynthAddress end;
    std::int16_t kind;
    Family family;
    // Fills the family's prefix; null for the system area, whose line has no prefix.
    const char* word;
};

constexpr SynthAddress kTimbreTempEnd = OffsetAddress(kTimbreTempStart, kTimbreTempAreaSize);

// In the order the kinds are tested; the ends are exclusive.
constexpr Area kAreas[] = {
    {kTimbreTempStart, kTimbreTempEnd, ReadTimbreTemp, Family::Timbre, kTempWord},
    {kTimbreMemoryStart, kPatchMemoryStart, ReadTimbreMemory, Family::Timbre, kMemWord},
    {kPatchTempStart, kToneTempStart, ReadPatchTemp, Family::Patch, kTempWord},
    {kPatchMemoryStart, kToneMemoryStart, ReadPatchMemory, Family::Patch, kMemWord},
    {kToneTempStart, kTimbreMemoryStart, ReadAllToneTemps, Family::Tone, kTempWord},
    {kToneMemoryStart, kToneMemoryRangeEnd, ReadToneNames, Family::Tone, kMemWord},
    {kSystemAreaStart, kSystemRangeEnd, ReadSystem, Family::System, nullptr},
};

// The first matching row wins, and null means no row holds the address. As ends are exclusive,
// kPatchMemoryStart fails the timbre memory row and begins the patch memory row.
const Area* FindArea(SynthAddress address) {
    for (const Area& area : kAreas) {
        if (address >= area.begin && address < area.end) {
            return &area;
        }
    }
    return nullptr;
}

// A name field of the data, ending early at a zero byte.
void CopyName(char* out, const std::uint8_t* data, std::size_t size) {
    // out needs room for size characters and the closing zero; the data itself need not hold a
    // zero.
    std::size_t n = 0;
    while (n < size && data[n] != 0) {
        out[n] = static_cast<char>(data[n]);
        ++n;
    }
    out[n] = '\0';
}

void BuildLine(char* line, std::size_t size, const Area* area, SynthAddress address,
               std::uint32_t length, const std::uint8_t* data) {
    const auto addr = static_cast<unsigned long>(address);
    const auto len = static_cast<long>(length);
    const Family family = area ? area->family : Family::Other;
    // Handled before the prefixes because area->word is null here; address and length are both
    // printed in hexadecimal.
    if (family == Family::System) {
        std::snprintf(line, size, kSystemLine, addr, static_cast<unsigned long>(length));
        return;
    }
    char prefix[16] = "";
    if (family == Family::Timbre) {
        std::snprintf(prefix, sizeof prefix, kTimbrePrefix, area->word);
    } else if (family == Family::Patch) {
        std::snprintf(prefix, sizeof prefix, kPatchPrefix, area->word);
    } else if (family == Family::Tone) {
        std::snprintf(prefix, sizeof prefix, kTonePrefix, area->word);
    }
    // Tone names share this buffer, so kToneNameLength must not exceed kPatchNameLength.
    char name[kPatchNameLength + 1];
    // The exact length is checked before any field is read, as a shorter block may not reach that
    // far. The tone number is stored from 0 and shown from 1, so 63 appears as 64.
    if (family == Family::Timbre && length == kShortTimbreLength) {
        std::snprintf(line, size, kShortTimbreLine, prefix, addr,
                      ToneGroupLetter(data[kTimbreToneGroup])[0], data[kTimbreToneNumber] + 1);
    } else if (family == Family::Patch && length == kPatchRecordSize) {
        CopyName(name, data + kPatchName, kPatchNameLength);
        std::snprintf(line, size, kPatchLine, prefix, addr, name);
    } else if (family == Family::Tone && HoldsOneTone(address, length)) {
        CopyName(name, data + kToneName, kToneNameLength);
        std::snprintf(line, size, kToneLine, prefix, addr, name);
    } else {
        // Partial or combined blocks and addresses outside the table get only address and decimal
        // length, without a look at the data. Outside the table the prefix stays empty.
        std::snprintf(line, size, kGeneralLine, prefix, addr, len);
    }
}

bool StoreEntry(LibraryList& library, SynthAddress address, std::uint32_t length,
                const std::uint8_t* data) {
    try {
        LibraryEntry entry;
        entry.length = static_cast<std::uint16_t>(length);
        entry.address = address;
        // An empty block leaves entry.data unset, and data is not read.
        if (length > 0) {
            entry.data.reset(new std::uint8_t[length]);
            // The entry keeps its own copy, so it does not depend on the caller's buffer
            // afterwards.
            std::memcpy(entry.data.get(), data, length);
        }
        library.Append(std::move(entry));
        return true;
    } catch (const std::bad_alloc&) {
        // Reached when either the copy or Append runs out of memory.
        return false;
    }
}

void ShowOutOfMemory(Prompter* prompter, SynthAddress address) {
    // Without a prompter, the return value of ClassifyDataSet is the only sign of the failure.
    if (prompter == nullptr) {
        return;
    }
    char text[64];
    std::snprintf(text, sizeof text, kOutOfMemoryText, static_cast<unsigned long>(address));
    prompter->Show({text, kProgramCaption, PromptIcon::Stop, PromptButtons::Ok});
}

} // namespace

std::int16_t DataSetKind(SynthAddress address) {
    const Area* area = FindArea(address);
    return area ? area->kind : OtherKind;
}

bool HoldsOneTone(SynthAddress address, std::uint32_t length) {
    // A bare record counts at any address, while a full memory slot must also start on a slot
    // boundary.
    if (length == kToneRecordSize) {
        return true;
    }
    // Slots count from 0, so the address for kToneMemoryCount lies just after the last one and is
    // excluded.
    const SynthAddress slotsEnd = ToneMemoryAddress(kToneMemoryCount);
    return length == kToneMemorySlotSize && address >= kToneMemoryStart && address < slotsEnd &&
           (address - kToneMemoryStart) % kToneMemoryStridePacked == 0;
}

std::int16_t ClassifyDataSet(LibraryList& library, Prompter* prompter, DisplayList* display,
                             SynthAddress address, std::uint32_t length, const std::uint8_t* data) {
    // Storing comes first, so the display never lists a block the library does not hold.
    if (!StoreEntry(library, address, length, data)) {
        ShowOutOfMemory(prompter, address);
        return kClassifyOutOfMemory;
    }
    const Area* area = FindArea(address);
    if (display != nullptr) {
        char line[96];
        BuildLine(line, sizeof line, area, address, length, data);
        display->AddDataSet(line, RecordText(address, length, data));
    }
    // An address outside the table is no error: its block has been stored and is reported as
    // OtherKind.
    return area ? area->kind : OtherKind;
}

} // namespace varnock
