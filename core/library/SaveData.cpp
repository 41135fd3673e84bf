/*
 * Turns the bit mask of the Save Data list into the address and size of each block to request.
 * SaveBlocks first widens the area bits to their single items, then tests the bits in a fixed
 * order and appends the matching blocks. SaveDataItem goes from a list line's text to its bit.
 */
#include "core/library/SaveData.h"

#include "core/synth/MemoryMap.h"

namespace varnock {
namespace {

constexpr std::uint32_t kEightBits = 0xFF;
constexpr int kToneMemoryBlocks = 32;
// Timbre memory is requested several records at a time, so a bank takes this many blocks instead
// of one per slot.
constexpr int kTimbreBankBlocks = kBankSlotCount / kTimbresPerBlock;
constexpr int kTimbreBlockSize = kTimbresPerBlock * kTimbreMemoryRecordSize;

bool Has(std::uint32_t selection, int bit) {
    return (selection >> bit) & 1u;
}

void AddRun(std::vector<SaveBlock>& blocks, SynthAddress start, SynthAddress stride, int count,
            int size) {
    // Plain integer arithmetic on a packed address: stride must be packed too, and no address byte
    // may pass 7F within the run, as nothing carries here.
    for (int i = 0; i < count; ++i) {
        blocks.push_back({start + stride * static_cast<SynthAddress>(i), size});
    }
}

void AddPatches(std::vector<SaveBlock>& blocks, SynthAddress start) {
    SynthAddress address = start;
    for (int i = 0; i < kBankSlotCount; ++i) {
        blocks.push_back({address, kPatchRecordSize});
        // The step is a byte count, not a packed stride, so AdvanceAddress has to work out the
        // next address.
        address = AdvanceAddress(address, kPatchRecordSize);
    }
}

} // namespace

std::uint32_t ExpandSaveSelection(std::uint32_t saveSelection) {
    if (Has(saveSelection, kSaveTimbreTempArea)) {
        // Sets bits 15 to 22, one per timbre temp item; the tone temp case below sets 7 to 14.
        // Since the bits are merged, choosing an area together with one of its items still gives
        // one block for that item.
        saveSelection |= kEightBits << kSaveTimbreTemp1;
    }
    if (Has(saveSelection, kSaveToneTempArea)) {
        saveSelection |= kEightBits << kSaveToneTemp1;
    }
    return saveSelection;
}

// The order of the tests is the order of the blocks, not that of the bit numbers: the system area,
// bit 6, follows the patch banks, bits 24 and 25. The two area bits are not tested because their
// items stand for them. An empty selection gives an empty list.
std::vector<SaveBlock> SaveBlocks(std::uint32_t saveSelection) {
    const std::uint32_t s = ExpandSaveSelection(saveSelection);
    std::vector<SaveBlock> blocks;
    if (Has(s, kSaveToneMemoryLow)) {
        AddRun(blocks, kToneMemoryStart, kToneMemoryStridePacked, kToneMemoryBlocks,
               kToneRecordSize);
    }
    if (Has(s, kSaveToneMemoryHigh)) {
        AddRun(blocks, kToneMemoryBankB, kToneMemoryStridePacked, kToneMemoryBlocks,
               kToneRecordSize);
    }
    for (int part = 0; part < kPartCount; ++part) {
        if (Has(s, kSaveTimbreTemp1 + part)) {
            blocks.push_back({TimbreTempAddress(part), kTimbreTempRecordSize});
        }
    }
    if (Has(s, kSaveTimbreMemoryA)) {
        AddRun(blocks, kTimbreMemoryStart, kTimbreBlockStridePacked, kTimbreBankBlocks,
               kTimbreBlockSize);
    }
    if (Has(s, kSaveTimbreMemoryB)) {
        AddRun(blocks, kTimbreMemoryBankB, kTimbreBlockStridePacked, kTimbreBankBlocks,
               kTimbreBlockSize);
    }
    if (Has(s, kSavePatchTemp)) {
        blocks.push_back({kPatchTempStart, kPatchRecordSize});
    }
    if (Has(s, kSavePatchMemoryA)) {
        AddPatches(blocks, kPatchMemoryStart);
    }
    if (Has(s, kSavePatchMemoryB)) {
        AddPatches(blocks, kPatchMemoryBankB);
    }
    if (Has(s, kSaveSystem)) {
        blocks.push_back({kSystemAreaStart, kSystemAreaSize});
    }
    for (int n = 0; n < kToneTempCount; ++n) {
        if (Has(s, kSaveToneTemp1 + n)) {
            blocks.push_back({ToneTempAddress(n, 0), kToneRecordSize});
        }
    }
    return blocks;
}

// The text must match exactly, case included; "TONE TEMP 1" gives 7, the value of kSaveToneTemp1.
int SaveDataItem(std::string_view text) {
    for (std::size_t i = 0; i < kSaveDataItems.size(); ++i) {
        if (kSaveDataItems[i] == text) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

} // namespace varnock
