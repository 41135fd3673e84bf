/*
 * Shows a tone's name in a label that acts like a button. Mouse and keys lead to the same two
 * paths: one posts the select command to the frame at once, the other builds a pop-up, waits for a
 * choice and posts the command stored in the chosen action. Commands are a base id plus index_, so
 * the number itself carries the part.
 */
#include "gui/controls/ToneButton.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

#include "core/midi/MemoryTransfer.h"
#include "core/synth/SynthMemory.h"
#include "gui/state/CommandIds.h"
#include "gui/state/FrameCommand.h"
#include "gui/widgets/FocusMark.h"

namespace varnock {

namespace {

// The letter after each & picks the item by key. The six letters S, E, T, D, A and V differ, and a
// new item needs one of its own.
constexpr const char* kSelectToneItem = "&Select Tone";
constexpr const char* kEditToneItem = "&Edit Tone";
constexpr const char* kSelectTimbreItem = "Select &Timbre";
constexpr const char* kEditTimbreItem = "E&dit Timbre";
constexpr const char* kSaveToneItem = "S&ave Tone";
constexpr const char* kSaveTimbreItem = "Sa&ve Timbre";

void AddItem(QMenu& menu, const char* text, int command) {
    menu.addAction(QString::fromLatin1(text))->setData(command);
}

} // namespace

ToneButton::ToneButton(QWidget* parent, int id, MidiLink& link, SynthMemory& memory, int index,
                       const char* initialText)
    : QLabel(QString::fromLatin1(initialText), parent), link_(link), memory_(memory), index_(index),
      role_(QStringLiteral("Part %1 tone").arg(index + 1)) {
    setObjectName(QString::number(id));
    setFocusPolicy(Qt::StrongFocus);
    Refresh();
}

void ToneButton::Refresh() {
    char name[kToneNameLength + 1];
    setText(QString::fromLatin1(ToneTempName(memory_, index_, name)));
    // A label on its own is read as text: the name says what choosing it does.
    setAccessibleName(role_ + QStringLiteral(": ") + text().trimmed());
}

// The role is the first half of the accessible name, so Refresh has to build that name again.
void ToneButton::SetRole(const QString& role) {
    role_ = role;
    Refresh();
}

std::unique_ptr<QMenu> ToneButton::MakePopupMenu() {
    // Any status but Done leaves the timbre items out, so a switch or query that fails still gives
    // a usable menu of tone commands.
    const bool multiTimbral =
        EnsureSynthMode(link_, memory_, SynthMode::MultiTimbral, false).status ==
        TransferStatus::Done;
    // The frame is the menu's Qt parent, but the returned pointer owns it. Deleting a child takes
    // it off its parent's list, so it is not deleted twice.
    auto menu = std::make_unique<QMenu>(FrameOf(this));
    AddItem(*menu, kSelectToneItem, CommandId::kSelectTone + index_);
    AddItem(*menu, kEditToneItem, CommandId::kToneEdit + index_);
    if (multiTimbral) {
        AddItem(*menu, kSelectTimbreItem, CommandId::kSelectTimbre + index_);
        AddItem(*menu, kEditTimbreItem, CommandId::kTimbre + index_);
    }
    menu->addSeparator();
    AddItem(*menu, kSaveToneItem, CommandId::kSaveTone + index_);
    if (multiTimbral) {
        AddItem(*menu, kSaveTimbreItem, CommandId::kSaveTimbre + index_);
    }
    return menu;
}

void ToneButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        PostFrameCommand(this, CommandId::kSelectTone + index_);
    } else if (event->button() == Qt::RightButton) {
        OfferCommands(mapToGlobal(event->position().toPoint()));
    } else {
        QLabel::mousePressEvent(event);
    }
}

void ToneButton::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
        PostFrameCommand(this, CommandId::kSelectTone + index_);
    } else if (key == Qt::Key_Menu ||
               (key == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier)) {
        // A key press has no position of its own, so the menu opens at the middle of the label.
        OfferCommands(mapToGlobal(rect().center()));
    } else {
        QLabel::keyPressEvent(event);
    }
}

void ToneButton::paintEvent(QPaintEvent* event) {
    QLabel::paintEvent(event);
    if (hasFocus()) {
        MarkFocus(*this);
    }
}

void ToneButton::OfferCommands(const QPoint& where) {
    const std::unique_ptr<QMenu> menu = MakePopupMenu();
    // exec waits until the menu closes and returns null if nothing was chosen; then no command is
    // posted.
    if (QAction* chosen = menu->exec(where)) {
        PostFrameCommand(this, chosen->data().toInt());
    }
}

} // namespace varnock
