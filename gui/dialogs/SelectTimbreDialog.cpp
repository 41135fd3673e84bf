/*
 * Offers the timbre memories followed by one line per part, and applies a choice at once to the
 * current part. An item below kMemorySlotCount picks a memory slot; a higher one copies another
 * part's timbre. Either way the part's tone is then fetched, because the label takes its name from
 * there.
 */
#include "gui/dialogs/SelectTimbreDialog.h"

#include "core/midi/MemoryTransfer.h"
#include "core/select/SelectionActions.h"
#include "core/select/SelectionLines.h"
#include "core/select/SelectionOrder.h"
#include "core/synth/SynthMemory.h"
#include "gui/state/CommandIds.h"

namespace varnock {

namespace {

const std::vector<const char*> kPartTexts{"1", "2", "3", "4", "5", "6", "7", "8"};

std::string CurrentToneName(const SynthMemory& memory, int part) {
    char name[kToneNameLength + 1];
    return ToneTempName(memory, part, name);
}

} // namespace

SelectTimbreDialog::SelectTimbreDialog(QWidget* parent, ProgramState& state, MidiLink& link,
                                       SynthMemory& memory, int part)
    : PartSelectDialog(parent, state, link, memory, kResourceName, kLabelText, kGroupTitle,
                       kPartTexts, part, kHelpNumber) {
    setWindowTitle(QString::fromLatin1(kCaption));
    AddEditButton(CommandId::kTimbre);
    // The part entries map to themselves and are set once: 130 stays 130 however the names are
    // sorted, which keeps the part lines last.
    sortIndex_.resize(kItemCount);
    for (int n = kMemorySlotCount; n < kItemCount; ++n) {
        sortIndex_[static_cast<std::size_t>(n)] = static_cast<std::uint16_t>(n);
    }
    snapshot_ = std::make_unique<MultiSnapshot>(link, memory);
}

void SelectTimbreDialog::ShowCurrent() {
    SetLabel(CurrentToneName(memory_, currentPart_));
}

// Overwrites the front of the index only. The order must not run past kMemorySlotCount, or it
// would replace the part entries.
void SelectTimbreDialog::BuildSortIndex() {
    const std::vector<std::uint16_t> order = TimbreNameOrder(memory_);
    std::copy(order.begin(), order.end(), sortIndex_.begin());
}

void SelectTimbreDialog::FillSorted() {
    for (int i = 0; i < kMemorySlotCount; ++i) {
        AddLine(TimbreSlotLine(memory_, sortIndex_[static_cast<std::size_t>(i)]));
    }
    AddPartLines();
}

void SelectTimbreDialog::FillUnsorted() {
    for (int slot = 0; slot < kMemorySlotCount; ++slot) {
        AddLine(TimbreSlotLine(memory_, slot));
    }
    AddPartLines();
}

void SelectTimbreDialog::AddPartLines() {
    for (int part = 0; part < kPartCount; ++part) {
        AddLine(PartTimbreLine(part));
    }
}

void SelectTimbreDialog::SelectItem(int n) {
    const int part = currentPart_;
    // With 128 slots, item 130 copies from part index 130 - 128 = 2.
    if (n >= kMemorySlotCount) {
        CopyPartTimbre(link_, memory_, part, n - kMemorySlotCount);
    } else {
        ChooseTimbreSlot(link_, memory_, part, n);
    }
    // Has to come before the label is built, since CurrentToneName reads the tone temporary area
    // this call fetches.
    FetchToneTemp(link_, memory_, part);
    const int slot = memory_.partTimbres[static_cast<std::size_t>(part)].bytes[kTimbreToneNumber];
    SetLabel(ChoiceLabel(CurrentToneName(memory_, part), slot));
}

void SelectTimbreDialog::Commit() {
    ReadSynthMemory(link_, memory_, kReadMultiTimbral, TouchedParts());
}

} // namespace varnock
