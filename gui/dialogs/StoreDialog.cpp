/*
 * Supplies the common parts of the store dialogs: the button row, the slot list, the overwrite
 * question and the messages that follow. A derived dialog calls BuildControls first and SetUp
 * after it, because the list that Fill has to fill does not exist earlier. Selecting a slot
 * enables OK, OK runs the derived Store, and the dialog closes only if that returns true. The free
 * functions do not depend on StoreDialog, so other dialogs can use them as well.
 */
#include "gui/dialogs/StoreDialog.h"

#include <QListWidget>
#include <QPushButton>

#include "core/history/ReadBack.h"
#include "core/midi/MidiLink.h"
#include "core/select/StoreToSynth.h"
#include "gui/state/OverwriteQuestion.h"
#include "gui/state/ProgramState.h"
#include "gui/widgets/DialogUnits.h"

namespace varnock {

namespace {

constexpr const char* kOkText = "&OK";
constexpr const char* kCancelText = "&Cancel";
constexpr int kOkId = 1;
constexpr int kCancelId = 2;
constexpr int kButtonWidth = 40;
constexpr int kButtonHeight = 14;
constexpr int kButtonPitch = 44;

QPushButton* MakeButton(QDialog* dialog, const char* text, int id) {
    auto* button = new QPushButton(text, dialog);
    button->setObjectName(QString::number(id));
    // Qt makes a dialog's push buttons auto-default, so one with the focus would take over Enter.
    // Turning this off keeps Cancel as the default.
    button->setAutoDefault(false);
    return button;
}

// The question quotes the name as a word, without the blanks that fill its
// field; captions and lists show every stored character.
QString WithoutFill(const QString& name) {
    // Only blanks at the end go: "A B  " becomes "A B", and a name of nothing but blanks becomes
    // empty.
    qsizetype end = name.size();
    while (end > 0 && name[end - 1] == u' ') {
        --end;
    }
    return name.left(end);
}

} // namespace

QPushButton* MakeStoreButtons(QDialog* dialog, const ProgramState& state, QPushButton* help, int x,
                              int y) {
    const DialogUnits du(dialog);
    QPushButton* ok = MakeButton(dialog, kOkText, kOkId);
    ok->setEnabled(false);
    QPushButton* cancel = MakeButton(dialog, kCancelText, kCancelId);
    cancel->setDefault(true);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    // Qt emits rejected for Cancel and Escape alike but not after accept, so a finished store does
    // not show this text. The state is captured by reference and must outlive the dialog.
    QObject::connect(dialog, &QDialog::rejected, dialog,
                     [&state] { state.ConfirmDone(kNothingStoredText); });
    // Buttons are 40 wide at a pitch of 44, which leaves gaps of 4: from x = 10 they start at 10,
    // 54 and 98.
    du.Place(ok, x, y, kButtonWidth, kButtonHeight);
    du.Place(cancel, x + kButtonPitch, y, kButtonWidth, kButtonHeight);
    du.Place(help, x + 2 * kButtonPitch, y, kButtonWidth, kButtonHeight);
    return ok;
}

int SelectedSlot(const QListWidget* list) {
    const QList<QListWidgetItem*> selected = list->selectedItems();
    return selected.isEmpty() ? -1 : list->row(selected.first());
}

StoreDialog::StoreDialog(QWidget* parent, ProgramState& state, std::uint32_t helpNumber,
                         SynthMemory& memory, const MidiLink& link, const char* kind)
    : HelpDialog(parent, state, helpNumber), memory_(memory), link_(link), kind_(kind) {}

void StoreDialog::BuildControls(const QRect& listPlace, int buttonsX, int buttonsY) {
    const DialogUnits du(this);
    slotList_ = new QListWidget(this);
    slotList_->setObjectName(QString::number(kSlotListId));
    slotList_->setAccessibleName(QStringLiteral("%1 memory slots").arg(kind_));
    du.Place(slotList_, listPlace.x(), listPlace.y(), listPlace.width(), listPlace.height());
    ok_ = MakeStoreButtons(this, State(), MakeHelpButton(), buttonsX, buttonsY);
    connect(slotList_, &QListWidget::itemSelectionChanged, this, [this] { ok_->setEnabled(true); });
    connect(ok_, &QPushButton::clicked, this, [this] {
        // When Store returns false the dialog stays open with its selection, so the user can pick
        // another slot.
        if (Store()) {
            accept();
        }
    });
}

std::string MemorySlotName(int slot) {
    char label[kSlotLabelSize];
    return SlotLabel(slot, label);
}

bool AskOverwrite(QWidget* dialog, ProgramState& state, const MidiLink& link, const char* what,
                  const std::string& slot, std::string_view name) {
    // A string_view need not end in a null, so the length is passed along with the pointer.
    const QString shown = WithoutFill(QString::fromLatin1(name.data(), qsizetype(name.size())));
    return AskBeforeOverwrite(
        state, link.prompter,
        QString::asprintf(kOverwriteFormat, what, slot.c_str(), shown.toLatin1().constData())
            .toStdString(),
        dialog);
}

void ConfirmStored(const ProgramState& state, StoreResult storeResult, const char* what,
                   const std::string& slot) {
    // Any other result passes without a message from here.
    if (storeResult == StoreResult::Done) {
        // A store is read back and compared whenever verification is on.
        const char* verified = state.storeGuards.verify ? kVerifiedSuffix : "";
        state.ConfirmDone(QString::asprintf(kStoredFormat, what, slot.c_str()).toStdString() +
                          verified);
    }
}

// Not called from the StoreDialog constructor: Fill is pure virtual, and the derived object does
// not exist yet at that point.
void StoreDialog::SetUp(const QString& shownName) {
    SetCaption(shownName);
    Fill();
}

void StoreDialog::SetCaption(const QString& shownName) {
    // QString::asprintf reads %s arguments as UTF-8, which is why the name is converted to that.
    setWindowTitle(QString::asprintf(kCaptionFormat, kind_, shownName.toUtf8().constData()));
}

} // namespace varnock
