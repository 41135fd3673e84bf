#include "gui/dialogs/SelectTimbreDialog.h"

#include "gui/kit/CommandIds.h"
#include "core/select/SelectionActions.h"
#include "core/select/SelectionLines.h"
#include "core/select/SelectionOrder.h"
#include "core/midi/MemoryTransfer.h"
#include "core/synth/SynthMemory.h"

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
    sortIndex.resize(kItemCount);
    for (int n = kMemorySlotCount; n < kItemCount; ++n)
        sortIndex[static_cast<std::size_t>(n)] = static_cast<std::uint16_t>(n);
    snapshot = std::make_unique<MultiSnapshot>(link, memory);
}

void SelectTimbreDialog::ShowCurrent() {
    SetLabel(CurrentToneName(memory, currentPart));
}

void SelectTimbreDialog::BuildSortIndex() {
    const std::vector<std::uint16_t> order = TimbreNameOrder(memory);
    std::copy(order.begin(), order.end(), sortIndex.begin());
}

void SelectTimbreDialog::FillSorted() {
    for (int i = 0; i < kMemorySlotCount; ++i)
        AddLine(TimbreSlotLine(memory, sortIndex[static_cast<std::size_t>(i)]));
    AddPartLines();
}

void SelectTimbreDialog::FillUnsorted() {
    for (int slot = 0; slot < kMemorySlotCount; ++slot)
        AddLine(TimbreSlotLine(memory, slot));
    AddPartLines();
}

void SelectTimbreDialog::AddPartLines() {
    for (int part = 0; part < kPartCount; ++part)
        AddLine(PartTimbreLine(part));
}

void SelectTimbreDialog::SelectItem(int n) {
    const int part = currentPart;
    if (n >= kMemorySlotCount)
        CopyPartTimbre(link, memory, part, n - kMemorySlotCount);
    else
        ChooseTimbreSlot(link, memory, part, n);
    FetchToneTemp(link, memory, part);
    const int slot = memory.partTimbres[static_cast<std::size_t>(part)].bytes[kTimbreToneNumber];
    SetLabel(ChoiceLabel(CurrentToneName(memory, part), slot));
}

void SelectTimbreDialog::Commit() {
    ReadSynthMemory(link, memory, kReadMultiTimbral, TouchedParts());
}

} // namespace varnock
