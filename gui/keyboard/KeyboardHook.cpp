#include "gui/keyboard/KeyboardHook.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWindow>

#include "core/keyboard/KeyHookProcedure.h"
#include "core/keyboard/PianoKeyMap.h"
#include "gui/keyboard/KeyboardWindow.h"
#include "gui/state/EditorWindow.h"
#include "gui/state/HelpWindow.h"
#include "gui/state/ProgramState.h"
#include "gui/widgets/TabOrder.h"

namespace varnock {

namespace {

int VirtualKeyOf(int qtKey) {
    switch (qtKey) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return VirtualKey::kTab;
    case Qt::Key_Escape:
        return VirtualKey::kEscape;
    case Qt::Key_F1:
        return VirtualKey::kF1;
    case Qt::Key_F5:
        return VirtualKey::kF5;
    case Qt::Key_F6:
        return VirtualKey::kF6;
    case Qt::Key_F7:
        return VirtualKey::kF7;
    case Qt::Key_F8:
        return VirtualKey::kF8;
    default:
        return VirtualKey::kNone;
    }
}

HookKeyEvent HookKeyOf(const QKeyEvent& event) {
    HookKeyEvent key;
    key.virtualKey = VirtualKeyOf(event.key());
    key.scanCode = ScanCodeFromXkb(event.nativeScanCode());
    key.alt = event.modifiers().testFlag(Qt::AltModifier);
    key.shift = event.modifiers().testFlag(Qt::ShiftModifier) || event.key() == Qt::Key_Backtab;
    if (event.isAutoRepeat()) {
        key.transition = KeyTransition::Repeat;
    } else if (event.type() == QEvent::KeyRelease) {
        key.transition = KeyTransition::Release;
    }
    return key;
}

bool IsTextField(const QWidget* widget) {
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
           qobject_cast<const QPlainTextEdit*>(widget) ||
           qobject_cast<const QAbstractSpinBox*>(widget);
}

// Ctrl and Alt combinations are shortcuts and mnemonics, and a menu, a pop-up
// or a text field takes the keys as typed: the piano and its command keys
// leave them alone then (Alt+F7 and Alt+F8 still step channel B).
bool KeysBelongElsewhere(const QKeyEvent& event) {
    if (event.modifiers().testFlag(Qt::ControlModifier) || QApplication::activePopupWidget()) {
        return true;
    }
    const QWidget* focus = QApplication::focusWidget();
    return qobject_cast<const QMenuBar*>(focus) || IsTextField(focus);
}

// Editors and the keyboard strip are dialogs of their own inside the frame.
const QWidget* DialogOf(const QWidget* control) {
    const QWidget* dialog = control->parentWidget();
    while (dialog && !dialog->isWindow() && !dynamic_cast<const EditorWindow*>(dialog) &&
           !dynamic_cast<const KeyboardWindow*>(dialog)) {
        dialog = dialog->parentWidget();
    }
    return dialog ? dialog : control;
}

bool IsTabStop(const QWidget* widget) {
    return widget->isVisible() && widget->isEnabled() &&
           (widget->focusPolicy() & Qt::TabFocus) != 0;
}

bool IsFramePane(const QWidget* dialog) {
    return !dialog->isWindow() && (dynamic_cast<const EditorWindow*>(dialog) ||
                                   dynamic_cast<const KeyboardWindow*>(dialog));
}

// The editor and the keyboard strip under it take Tab as one round, so the
// keys can leave the strip; any other dialog keeps Tab to itself.
bool InTabRound(const QWidget* dialog, const QWidget* widget) {
    if (!IsFramePane(dialog)) {
        return dialog->isAncestorOf(widget);
    }
    return widget->window() == dialog->window() && IsFramePane(DialogOf(widget));
}

// The next (previous) tab stop of the focused control's round, wrapping.
// The focused control is the one of the window the key came to.
// The window the key went to, else the active one.
QWidget* TopLevelOf(QWindow* window) {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (window && widget->windowHandle() == window) {
            return widget;
        }
    }
    return QApplication::activeWindow();
}

void MoveFocus(QWindow* window, bool backward) {
    auto* control = qobject_cast<QWidget*>(window->focusObject());
    if (!control) {
        return;
    }
    // A line edit inside a spin or combo box stands for its box.
    while (control->parentWidget() && control->parentWidget()->focusProxy() == control) {
        control = control->parentWidget();
    }
    // The frame gives an editor itself the focus as it opens: Tab goes on
    // into it, not past its controls.
    if (IsFramePane(control) && !backward) {
        if (QWidget* first = FirstTabStop(control)) {
            first->setFocus(Qt::TabFocusReason);
            return;
        }
    }
    const QWidget* dialog = DialogOf(control);
    for (QWidget* next = backward ? control->previousInFocusChain() : control->nextInFocusChain();
         next != control;
         next = backward ? next->previousInFocusChain() : next->nextInFocusChain()) {
        if (InTabRound(dialog, next) && !control->isAncestorOf(next) && IsTabStop(next)) {
            next->setFocus(backward ? Qt::BacktabFocusReason : Qt::TabFocusReason);
            return;
        }
    }
}

} // namespace

KeyboardHook::KeyboardHook(ProgramState& state, KeyboardWindow& keyboard)
    : state_(state), keyboard_(keyboard) {
    releaseTimer_.setSingleShot(true);
    releaseTimer_.setInterval(0);
    connect(&releaseTimer_, &QTimer::timeout, this, [this] { LetGo(held_.EndHeldBackRelease()); });
    // The releases go to the window with the focus, and none to a program without it.
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &KeyboardHook::LetGoAll);
    state_.keyboardEnabled.OnTurnedOff([this] { LetGoAll(); });
    qApp->installEventFilter(this);
}

KeyboardHook::~KeyboardHook() {
    qApp->removeEventFilter(this);
    state_.keyboardEnabled.OnTurnedOff({});
}

// A key event reaches the window first and is then handed down to its
// widgets and up their parents; only the window's turn is looked at, so each
// key is decided once.
bool KeyboardHook::eventFilter(QObject* watched, QEvent* event) {
    if (!watched->isWindowType() ||
        (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)) {
        return false;
    }
    const auto& keyEvent = *static_cast<QKeyEvent*>(event);
    // Control combinations are menu shortcuts (undo, redo), never notes; a
    // release still ends a note that began before Control went down.
    if (event->type() == QEvent::KeyPress && keyEvent.modifiers().testFlag(Qt::ControlModifier)) {
        return false;
    }
    HookKeyEvent key = HookKeyOf(keyEvent);
    const int position = PianoMapPosition(key.scanCode);
    const HeldKeys::Event held = held_.Take(position, key.transition, keyEvent.timestamp());
    LetGo(held.letGo);
    if (held.heldBack) {
        releaseTimer_.start();
        return true;
    }
    key.transition = held.transition;
    const HookDecision decision = DecideHookKey(
        key, state_.helpContext, state_.keyboardEnabled.IsOn() && !KeysBelongElsewhere(keyEvent));
    // Auto-repeat comes as release and press pairs; the release half only
    // shares the repeat's consume decision.
    if (keyEvent.isAutoRepeat() && event->type() == QEvent::KeyRelease) {
        return decision.consumed;
    }
    Perform(decision, static_cast<QWindow*>(watched), position);
    return decision.consumed;
}

void KeyboardHook::Perform(const HookDecision& decision, QWindow* window, int position) {
    if (decision.action == HookAction::MoveFocus) {
        MoveFocus(window, decision.backward);
        return;
    }
    if (decision.action == HookAction::OpenHelp) {
        OpenHelpOver(state_, TopLevelOf(window));
        return;
    }
    switch (decision.action) {
    case HookAction::PianoKeyDown:
        held_.Press(position, keyboard_.HookKeyDown(decision.index));
        break;
    case HookAction::ResetKeyboard:
        keyboard_.ResetKeyboard();
        break;
    case HookAction::OctaveDown:
        keyboard_.LowerOctave();
        break;
    case HookAction::OctaveUp:
        keyboard_.RaiseOctave();
        break;
    case HookAction::SelectorPrevious:
        keyboard_.SelectorPrevious(decision.slot);
        break;
    case HookAction::SelectorNext:
        keyboard_.SelectorNext(decision.slot);
        break;
    default:
        break;
    }
}

void KeyboardHook::LetGo(int key) {
    if (key != kNoPianoKey) {
        keyboard_.KeyReleased(key);
    }
}

void KeyboardHook::LetGoAll() {
    releaseTimer_.stop();
    for (const int key : held_.LetGoAll()) {
        keyboard_.KeyReleased(key);
    }
}

} // namespace varnock
