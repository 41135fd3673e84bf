#include "gui/dialogs/SaveToneDialog.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "gui/dialogs/StoreDialog.h"
#include "core/select/StoreLists.h"
#include "core/select/StoreToSynth.h"
#include "gui/kit/DialogUnits.h"
#include "core/midi/MidiLink.h"

namespace varnock {

SaveToneDialog::SaveToneDialog(QWidget* parent, ProgramState& state, SynthMemory& memory,
                               const MidiLink& link, int n)
    : HelpDialog(parent, state, kHelpNumber), memory(memory), link(link), n(n) {
    setObjectName(QStringLiteral("D_SAVETONE"));
    setWindowTitle(kResourceCaption);
    BuildControls();
    setFixedSize(DialogUnits(this).Size(240, 170));
    char name[kToneNameSize + 1];
    setWindowTitle(QString::asprintf(
        kCaptionFormat, QString::fromLatin1(ToneTempName(memory, n, name)).toUtf8().constData()));
    Fill();
}

void SaveToneDialog::BuildControls() {
    const DialogUnits du(this);
    slotList = new QListWidget(this);
    slotList->setObjectName(QString::number(kSlotListId));
    du.Place(slotList, 6, 8, 90, 148);
    du.Place(new QLabel(kReferencedText, this), 104, 4, 130, 10);
    references = new QListWidget(this);
    references->setObjectName(QString::number(kReferenceListId));
    du.Place(references, 104, 16, 130, 130);
    ok = MakeStoreButtons(this, MakeHelpButton(), 106, 150);
    connect(slotList, &QListWidget::itemSelectionChanged, this, &SaveToneDialog::ShowReferences);
    connect(ok, &QPushButton::clicked, this, [this] {
        Store();
        accept();
    });
}

void SaveToneDialog::Fill() {
    for (int slot = 0; slot < kToneMemoryCount; ++slot)
        slotList->addItem(QString::fromLatin1(ToneStoreLine(memory, slot)));
}

void SaveToneDialog::ShowReferences() {
    references->clear();
    if (const int slot = SelectedSlot(slotList); slot >= 0) {
        for (const std::string& line : ToneReferenceLines(memory, slot, link.patchAreaPresent))
            references->addItem(QString::fromLatin1(line));
    }
    ok->setEnabled(true);
}

void SaveToneDialog::Store() {
    const int slot = SelectedSlot(slotList);
    if (slot >= 0)
        StoreTone(link, memory, n, slot);
}

} // namespace varnock
