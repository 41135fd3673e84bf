/*
 * Runs the shared course of the selection dialogs, leaving to derived classes what an item is and
 * how it is sent. The first showing lays out the controls, builds the sort index and fills the
 * list. After that a selected line goes through LineChosen, which turns it into an item number,
 * has the derived class select it, marks the part as touched and plays the phrase. A double click
 * selects the line and then accepts. The dialog ends by accept, which commits, by reject, which
 * exchanges the snapshot, or by the edit button, which does neither.
 */
#include "gui/dialogs/SelectDialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>

#include "gui/state/EditorWindow.h"
#include "gui/state/FrameCommand.h"
#include "gui/state/PhraseAudition.h"
#include "gui/widgets/DialogUnits.h"

namespace varnock {

namespace {

// Dialog units.
constexpr int kMargin = 8;
constexpr int kListWidth = 140;
constexpr int kListHeight = 130;
// 8 + 140 + 8 = 156. PartSelectDialog repeats this number as its kGroupX, so the two must change
// together.
constexpr int kColumnX = kMargin + kListWidth + 8;
constexpr int kColumnWidth = 76;
constexpr int kBoxHeight = 12;
constexpr int kLabelY = kMargin + kListHeight + 4;
constexpr int kButtonY = kLabelY + 14;
constexpr int kButtonWidth = 42;
// The row has room for five buttons: the fifth runs from 192 to 234 in a width of 240, and a sixth
// would start at 238.
constexpr int kButtonStep = 46;
constexpr int kButtonHeight = 14;
constexpr int kDialogWidth = kColumnX + kColumnWidth + kMargin;
constexpr int kDialogHeight = kButtonY + kButtonHeight + kMargin;

QPushButton* MakeButton(QWidget* parent, int id, const char* text) {
    auto* button = new QPushButton(QString::fromLatin1(text), parent);
    button->setObjectName(QString::number(id));
    // An auto-default button takes the Enter key while it has the focus. With this off, Enter
    // stays with the button made the default.
    button->setAutoDefault(false);
    return button;
}

} // namespace

SelectDialog::SelectDialog(QWidget* parent, ProgramState& state, MidiLink& link,
                           SynthMemory& memory, const char* resourceName, const char* labelText,
                           std::uint32_t helpNumber)
    : HelpDialog(parent, state, helpNumber), link_(link), memory_(memory),
      audition_(new PhraseAudition(this, link, state)), list_(new QListWidget(this)),
      sortedBox_(new QCheckBox(QString::fromLatin1(kSortedText), this)),
      label_(new QLabel(QString::fromLatin1(labelText), this)) {
    setObjectName(QString::fromLatin1(resourceName));
    list_->setObjectName(QString::number(kListId));
    // Item views take no name from a label.
    list_->setAccessibleName(QString::fromLatin1(labelText) + QStringLiteral(" list"));
    sortedBox_->setObjectName(QString::number(kSortedId));
    label_->setObjectName(QString::number(kLabelId));
    label_->setTextFormat(Qt::PlainText);

    QPushButton* ok = MakeButton(this, kOkId, kOkText);
    ok->setDefault(true);
    QPushButton* cancel = MakeButton(this, kCancelId, kCancelText);
    // These stay the last three entries, in this order; AddCommandButton counts back from the end
    // to insert before them.
    buttons_ = {ok, cancel, MakeHelpButton()};
    connect(ok, &QPushButton::clicked, this, &SelectDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &SelectDialog::reject);
    // clicked, unlike toggled, is not emitted by setChecked. SetUp can therefore tick the box
    // before the sort index exists without filling the list too early.
    connect(sortedBox_, &QCheckBox::clicked, this, &SelectDialog::FillList);
    // Selection, not the current row: the view makes a line current on focus
    // alone, and that must not send anything.
    connect(list_, &QListWidget::itemSelectionChanged, this, [this] {
        const QList<QListWidgetItem*> chosen = list_->selectedItems();
        if (!chosen.isEmpty()) {
            LineChosen(list_->row(chosen.first()), false);
        }
    });
    connect(list_, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { LineChosen(list_->row(item), true); });
}

// SetUp calls virtual functions that are pure here, so it cannot run in this class's constructor.
// The flag keeps a second showing from resetting the dialog, and it is set first so that a show
// event arriving during SetUp does not start it again.
void SelectDialog::showEvent(QShowEvent* event) {
    if (!setUp_) {
        setUp_ = true;
        SetUp();
    }
    HelpDialog::showEvent(event);
}

void SelectDialog::SetUp() {
    LayOut();
    ShowCurrent();
    sortedBox_->setChecked(true);
    // The index must be built before the list is filled, since ItemOfLine reads it to turn a
    // sorted line into its item.
    BuildSortIndex();
    FillList();
}

void SelectDialog::LayOut() {
    const DialogUnits du(this);
    du.Place(list_, kMargin, kMargin, kListWidth, kListHeight);
    du.Place(sortedBox_, kColumnX, kMargin, kColumnWidth, kBoxHeight);
    du.Place(label_, kMargin, kLabelY, kDialogWidth - 2 * kMargin, 10);
    // Extra controls start at y = 8 + 12 + 4 = 24, just under the box.
    LayOutExtras(kMargin + kBoxHeight + 4);
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        du.Place(buttons_[i], kMargin + static_cast<int>(i) * kButtonStep, kButtonY, kButtonWidth,
                 kButtonHeight);
    }
    setFixedSize(du.Size(kDialogWidth, kDialogHeight));
}

void SelectDialog::LayOutExtras(int) {}

QPushButton* SelectDialog::AddCommandButton(int id, const char* text) {
    QPushButton* button = MakeButton(this, id, text);
    // Command buttons keep the order they were added in, ahead of OK. They must be added before
    // the first showing, because LayOut places the row only once.
    buttons_.insert(buttons_.end() - 3, button);
    return button;
}

// Expects one frame command per part, numbered upwards from the base. The part is read at the
// click, so a part picked meanwhile counts. done skips both accept and reject: nothing is
// committed and the snapshot is not exchanged.
void SelectDialog::AddEditButton(int frameCommandBase) {
    connect(AddCommandButton(kEditId, kEditText), &QPushButton::clicked, this,
            [this, frameCommandBase] {
                PostFrameCommand(parentWidget(), frameCommandBase + currentPart_);
                done(kEdited);
            });
}

void SelectDialog::FillList() {
    // Refilling must not look like a choice, so the list's signals are blocked until the function
    // returns.
    const QSignalBlocker blocker(list_);
    list_->clear();
    if (Sorted()) {
        FillSorted();
    } else {
        FillUnsorted();
    }
}

void SelectDialog::AddLine(const std::string& text) {
    list_->addItem(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
}

void SelectDialog::SetLabel(const std::string& text) {
    label_->setText(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
}

bool SelectDialog::Sorted() const {
    return sortedBox_->isChecked();
}

int SelectDialog::ItemOfLine(int line) const {
    if (Sorted() && line < static_cast<int>(sortIndex_.size())) {
        return sortIndex_[static_cast<std::size_t>(line)];
    }
    return line;
}

void SelectDialog::LineChosen(int line, bool closing) {
    if (line < 0) {
        return;
    }
    SelectItem(ItemOfLine(line));
    // One bit per part, so part must stay below 16: choices for parts 0 and 3 give 1 | 8 = 9. Bits
    // are only added, so a part stays marked however often it is chosen.
    touchedParts_ = static_cast<std::uint16_t>(touchedParts_ | 1u << currentPart_);
    if (closing) {
        // Queued, so the dialog closes only after the list has finished handling the double click
        // that led here. No phrase is played on this path.
        QMetaObject::invokeMethod(this, &SelectDialog::accept, Qt::QueuedConnection);
        return;
    }
    // Setup refuses a phrase that cannot be played.
    std::string unplayable;
    audition_->Play(currentPart_, unplayable);
}

// The image holds the outcome before the dialog closes, so whoever watches
// it close sees the choice made or taken back.
void SelectDialog::accept() {
    if (parentWidget()) {
        PostEditorRefresh(parentWidget());
    }
    Commit();
    HelpDialog::accept();
}

// QDialog also calls this for Escape and for closing the window, so those take the choices back as
// Cancel does. The phrase is stopped before the snapshot is exchanged; without a snapshot nothing
// is restored.
void SelectDialog::reject() {
    audition_->Stop();
    if (snapshot_) {
        snapshot_->Exchange();
    }
    HelpDialog::reject();
}

} // namespace varnock
