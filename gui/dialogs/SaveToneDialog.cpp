/*
 * Stores a temporary tone into a memory slot and shows what refers to that slot before the user
 * decides. Selecting a slot refills the reference list and enables OK; OK runs Store, and the
 * dialog closes only when that returns true. A refused overwrite thus leaves the dialog open for
 * another slot.
 */
#include "gui/dialogs/SaveToneDialog.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "core/history/BackedUpStore.h"
#include "core/midi/MidiLink.h"
#include "core/select/StoreLists.h"
#include "gui/dialogs/StoreDialog.h"
#include "gui/state/ProgramState.h"
#include "gui/widgets/DialogUnits.h"

namespace varnock {

SaveToneDialog::SaveToneDialog(QWidget* parent, ProgramState& state, SynthMemory& memory,
                               const MidiLink& link, int n)
    : HelpDialog(parent, state, kHelpNumber), memory_(memory), link_(link), n_(n) {
    setObjectName(QStringLiteral("D_SAVETONE"));
    setWindowTitle(kResourceCaption);
    BuildControls();
    setFixedSize(DialogUnits(this).Size(240, 170));
    // The extra byte is for the terminating null that %s relies on.
    char name[kToneNameLength + 1];
    setWindowTitle(QString::asprintf(kCaptionFormat, ToneTempName(memory, n, name)));
    Fill();
}

void SaveToneDialog::BuildControls() {
    const DialogUnits du(this);
    slotList_ = new QListWidget(this);
    slotList_->setObjectName(QString::number(kSlotListId));
    slotList_->setAccessibleName(QStringLiteral("Tone memory slots"));
    du.Place(slotList_, 6, 8, 90, 148);
    du.Place(new QLabel(kReferencedText, this), 104, 4, 130, 10);
    references_ = new QListWidget(this);
    references_->setObjectName(QString::number(kReferenceListId));
    references_->setAccessibleName(QString::fromLatin1(kReferencedText).remove(':'));
    du.Place(references_, 104, 16, 130, 130);
    ok_ = MakeStoreButtons(this, State(), MakeHelpButton(), 106, 150);
    connect(slotList_, &QListWidget::itemSelectionChanged, this, &SaveToneDialog::ShowReferences);
    connect(ok_, &QPushButton::clicked, this, [this] {
        if (Store()) {
            accept();
        }
    });
}

// Slots are added in ascending order from 0, one line each.
void SaveToneDialog::Fill() {
    for (int slot = 0; slot < kToneMemoryCount; ++slot) {
        slotList_->addItem(QString::fromLatin1(ToneStoreLine(memory_, slot)));
    }
}

void SaveToneDialog::ShowReferences() {
    // Cleared before the slot is looked up, so no lines of an earlier slot remain when nothing is
    // selected.
    references_->clear();
    if (const int slot = SelectedSlot(slotList_); slot >= 0) {
        for (const std::string& line : ToneReferenceLines(memory_, slot, link_.patchAreaPresent)) {
            references_->addItem(QString::fromLatin1(line));
        }
    }
    // Runs on every selection change, even one that leaves no slot selected; Store handles that
    // case itself.
    ok_->setEnabled(true);
}

bool SaveToneDialog::Store() {
    const int slot = SelectedSlot(slotList_);
    // Returning true here closes the dialog with nothing stored.
    if (slot < 0) {
        return true;
    }
    // Slots count from 0 but are shown from 1 with two digits: slot 0 is "i01" and slot 63 is
    // "i64". The tone lookup and the store below keep the zero-based number.
    const std::string slotName = QString::asprintf("i%02d", slot + 1).toStdString();
    if (!AskOverwrite(this, State(), link_, "tone", slotName,
                      ToneName(memory_.toneNames, kGroupI, slot))) {
        return false;
    }
    // The braces name the kind, the temporary area the tone comes from, and the slot it goes to.
    ConfirmStored(State(),
                  StoreWithBackup(link_, memory_, State().storeGuards, {SlotKind::Tone, n_, slot}),
                  "tone", slotName);
    return true;
}

} // namespace varnock
