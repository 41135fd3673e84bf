#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/collection/CollectionIndex.h"
#include "core/library/FileStatus.h"

namespace varnock {

class LibraryList;

// The instrument's three memories a bank fills: tone memory i01-i64, timbre
// memory and patch memory A11 - 1 to B88 - 128.
enum class BankArea : int { Tones = 0, Timbres = 1, Patches = 2 };
constexpr int kBankAreaCount = 3;

// The tone a memory-tone reference of a patch or timbre plays: the one its
// file held in that slot of tone memory.
struct MeantTone {
    std::string name;
    std::uint64_t fullPrint = 0;
    std::uint64_t soundPrint = 0;
};

struct ToneReference {
    int offset = 0;        // the tone group byte; the number follows it
    const char* role = ""; // "lower tone", "upper tone", "tone"
    int fileSlot = 0;      // the tone memory slot it named in its file, 0-63
    // None when its file did not hold that slot: which sound it means is
    // not known.
    std::optional<MeantTone> tone;
};

// A record in a slot of the bank, and where it came from.
struct BankEntry {
    RecordKind kind = RecordKind::Tone;
    std::string name;
    std::string path;     // the library file it came from
    std::string position; // where that file had it: "tone memory i05"
    std::uint64_t fullPrint = 0;
    std::uint64_t soundPrint = 0;
    // As it goes out, its references pointing at the bank's own tones.
    std::vector<std::uint8_t> bytes;
    std::vector<ToneReference> references;
};

// A reference of a bank's patch or timbre that cannot be kept.
struct BankProblem {
    BankArea area = BankArea::Patches;
    int slot = 0;
    std::string text;
};

// A bank of records from the collection, built slot by slot before it is
// sent or saved. A patch or timbre that plays a memory tone goes on playing
// the same sound wherever that tone is placed: after every change its
// reference is pointed at the slot holding the tone now, and where no slot
// holds it, Problems says so. Slots left empty are not sent, so the
// instrument keeps what it has there.
class Bank {
  public:
    Bank();

    static int SlotCount(BankArea area);
    // The area a record of kind goes to; none for the system area.
    static std::optional<BankArea> AreaFor(RecordKind kind);
    // "i05", "A11 - 1".
    static std::string SlotName(BankArea area, int slot);

    const std::optional<BankEntry>& At(BankArea area, int slot) const;
    // The entry must be of the area's kind.
    void Put(BankArea area, int slot, BankEntry entry);
    void Clear(BankArea area, int slot);
    // Exchanges two slots' entries; an empty slot moves as one.
    void Swap(BankArea area, int first, int second);
    bool Empty() const;

    // Every reference not kept, area by area and slot by slot.
    std::vector<BankProblem> Problems() const;
    // What a reference of a slot plays now: "upper tone i12 GlassBell".
    std::string ReferenceText(BankArea area, int slot) const;
    // The filled slots as data sets at their addresses: tones, timbres,
    // then patches.
    void AppendTo(LibraryList& library) const;

  private:
    void Rewrite();
    std::optional<int> SlotOfTone(const MeantTone& tone, std::optional<int> now) const;

    std::array<std::vector<std::optional<BankEntry>>, kBankAreaCount> slots_;
};

// What reading a library file into a bank found.
struct BankFileResult {
    FileStatus status = FileStatus::Read;
    int placed = 0;
    // Records of temporary areas or the system area: no slot of a bank is theirs.
    int leftOut = 0;
};

// Replaces what bank holds by the memory records of a library file, each in
// its own slot, as the file would load them. A file that cannot be read
// leaves the bank as it was.
BankFileResult ReadBankFile(const std::string& path, Bank& bank);

// Bank entries of collection records (with their bytes), in order; the tone
// memory of each patch's or timbre's file tells which sounds it plays, each
// file read once. A record of the system area gives none.
std::vector<BankEntry> BankEntries(const std::vector<IndexedRecord>& records);

} // namespace varnock
