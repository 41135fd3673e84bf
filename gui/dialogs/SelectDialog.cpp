#include "gui/dialogs/SelectDialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>

#include "gui/kit/DialogUnits.h"
#include "gui/kit/EditorWindow.h"
#include "gui/kit/FrameCommand.h"

namespace varnock {

namespace {

// Dialog units.
constexpr int kMargin = 8;
constexpr int kListWidth = 140;
constexpr int kListHeight = 130;
constexpr int kColumnX = kMargin + kListWidth + 8;
constexpr int kColumnWidth = 76;
constexpr int kBoxHeight = 12;
constexpr int kLabelY = kMargin + kListHeight + 4;
constexpr int kButtonY = kLabelY + 14;
constexpr int kButtonWidth = 42;
constexpr int kButtonStep = 46;
constexpr int kButtonHeight = 14;
constexpr int kDialogWidth = kColumnX + kColumnWidth + kMargin;
constexpr int kDialogHeight = kButtonY + kButtonHeight + kMargin;

QPushButton* MakeButton(QWidget* parent, int id, const char* text) {
    auto* button = new QPushButton(QString::fromLatin1(text), parent);
    button->setObjectName(QString::number(id));
    button->setAutoDefault(false);
    return button;
}

} // namespace

SelectDialog::SelectDialog(QWidget* parent, ProgramState& state, MidiLink& link,
                           SynthMemory& memory, const char* resourceName, const char* labelText,
                           std::uint32_t helpNumber)
    : HelpDialog(parent, state, helpNumber), link(link), memory(memory),
      list(new QListWidget(this)), sortedBox(new QCheckBox(QString::fromLatin1(kSortedText), this)),
      label(new QLabel(QString::fromLatin1(labelText), this)) {
    setObjectName(QString::fromLatin1(resourceName));
    list->setObjectName(QString::number(kListId));
    sortedBox->setObjectName(QString::number(kSortedId));
    label->setObjectName(QString::number(kLabelId));
    label->setTextFormat(Qt::PlainText);

    QPushButton* ok = MakeButton(this, kOkId, kOkText);
    ok->setDefault(true);
    QPushButton* cancel = MakeButton(this, kCancelId, kCancelText);
    buttons = {ok, cancel, MakeHelpButton()};
    connect(ok, &QPushButton::clicked, this, &SelectDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &SelectDialog::reject);
    connect(sortedBox, &QCheckBox::clicked, this, &SelectDialog::FillList);
    // Selection, not the current row: the view makes a line current on focus
    // alone, and that must not send anything.
    connect(list, &QListWidget::itemSelectionChanged, this, [this] {
        const QList<QListWidgetItem*> chosen = list->selectedItems();
        if (!chosen.isEmpty())
            LineChosen(list->row(chosen.first()), false);
    });
    connect(list, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { LineChosen(list->row(item), true); });
}

void SelectDialog::showEvent(QShowEvent* event) {
    if (!setUp) {
        setUp = true;
        SetUp();
    }
    HelpDialog::showEvent(event);
}

void SelectDialog::SetUp() {
    LayOut();
    ShowCurrent();
    sortedBox->setChecked(true);
    BuildSortIndex();
    FillList();
}

void SelectDialog::LayOut() {
    const DialogUnits du(this);
    du.Place(list, kMargin, kMargin, kListWidth, kListHeight);
    du.Place(sortedBox, kColumnX, kMargin, kColumnWidth, kBoxHeight);
    du.Place(label, kMargin, kLabelY, kDialogWidth - 2 * kMargin, 10);
    LayOutExtras(kMargin + kBoxHeight + 4);
    for (std::size_t i = 0; i < buttons.size(); ++i)
        du.Place(buttons[i], kMargin + static_cast<int>(i) * kButtonStep, kButtonY, kButtonWidth,
                 kButtonHeight);
    setFixedSize(du.Size(kDialogWidth, kDialogHeight));
}

void SelectDialog::LayOutExtras(int) {}

QPushButton* SelectDialog::AddCommandButton(int id, const char* text) {
    QPushButton* button = MakeButton(this, id, text);
    buttons.insert(buttons.end() - 3, button);
    return button;
}

void SelectDialog::AddEditButton(int frameCommandBase) {
    connect(AddCommandButton(kEditId, kEditText), &QPushButton::clicked, this,
            [this, frameCommandBase] {
                PostFrameCommand(parentWidget(), frameCommandBase + currentPart);
                done(kEdited);
            });
}

void SelectDialog::FillList() {
    const QSignalBlocker blocker(list);
    list->clear();
    if (Sorted())
        FillSorted();
    else
        FillUnsorted();
}

void SelectDialog::AddLine(const std::string& text) {
    list->addItem(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
}

void SelectDialog::SetLabel(const std::string& text) {
    label->setText(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
}

bool SelectDialog::Sorted() const {
    return sortedBox->isChecked();
}

int SelectDialog::ItemOfLine(int line) const {
    if (Sorted() && line < static_cast<int>(sortIndex.size()))
        return sortIndex[static_cast<std::size_t>(line)];
    return line;
}

void SelectDialog::LineChosen(int line, bool closing) {
    if (line < 0)
        return;
    SelectItem(ItemOfLine(line));
    touchedParts = static_cast<std::uint16_t>(touchedParts | 1u << currentPart);
    if (closing)
        QMetaObject::invokeMethod(this, &SelectDialog::accept, Qt::QueuedConnection);
}

void SelectDialog::accept() {
    if (parentWidget())
        PostEditorRefresh(parentWidget());
    HelpDialog::accept();
    Commit();
}

void SelectDialog::reject() {
    HelpDialog::reject();
    if (snapshot)
        snapshot->Exchange();
}

} // namespace varnock
