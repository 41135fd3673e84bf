/*
 * Builds the menu bar from constant tables and finds its items again by command id. AddItem turns
 * a table row into a QAction that holds the id as its data, and FindCommand and MenuOfCommand look
 * for that data in the bar and its submenus through Search. Separators and menu titles carry no
 * data, so they are not found. BuildCommandsMenu puts in a plain Tone item, which the frame
 * replaces with the menu from MakeToneMenu once it knows the synth's mode.
 */
#include "gui/app/FrameMenus.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

#include "gui/state/CommandIds.h"

namespace varnock {

namespace {

struct MenuItem {
    const char* text; // nullptr: separator
    int id;
    // Shown after a tab; F5 belongs to the keyboard strip, hence Ctrl+R.
    const char* shortcut = nullptr;
};

constexpr MenuItem kFileMenu[] = {{"&Open Library...", CommandId::kOpenLibrary, "Ctrl+O"},
                                  {"&Save Library...", CommandId::kSaveLibrary, "Ctrl+S"},
                                  {nullptr, 0},
                                  {"E&xit", CommandId::kExit, "Ctrl+Q"}};
constexpr MenuItem kWindowMenu[] = {{"&Compare", CommandId::kCompare, "Ctrl+K"},
                                    {"&Refresh", CommandId::kRefresh, "Ctrl+R"},
                                    {nullptr, 0},
                                    {"&Select Tone...", CommandId::kSelectTone},
                                    {"&Select Timbre...", CommandId::kSelectTimbre},
                                    {"&Setup...", CommandId::kSetup},
                                    {"&Keyboard", CommandId::kKeyboard}};
constexpr MenuItem kToolsMenu[] = {{"MIDI &Monitor...", CommandId::kMidiMonitor, "Ctrl+M"},
                                   {"&Collection...", CommandId::kCollection, "Ctrl+L"},
                                   {"&Virtual D-10 Panel", CommandId::kVirtualPanel}};
// The F1 is display text only: the row has no shortcut, so AddItem binds no key to it.
constexpr MenuItem kHelpMenu[] = {{"Help\tF1", CommandId::kHelp},
                                  {"Index", CommandId::kHelpIndex},
                                  {nullptr, 0},
                                  {"A&bout...", CommandId::kAbout}};
// The keys stand in the text because BuildCommandsMenu binds them itself; Redo takes two key
// sequences, and a row has room for one.
constexpr MenuItem kHistoryMenu[] = {{"&Undo\tCtrl+Z", CommandId::kUndo},
                                     {"&Redo\tCtrl+Shift+Z", CommandId::kRedo},
                                     {nullptr, 0},
                                     {"&History...", CommandId::kHistory}};
// Upper and Lower send the same ids as Part 1 and Part 2 do in the multi-timbral menu.
constexpr MenuItem kPerformanceTones[] = {{"Upper", CommandId::kToneEdit},
                                          {"Lower", CommandId::kToneEdit + 1}};

QAction* AddItem(QWidget* owner, const MenuItem& item) {
    if (!item.text) {
        auto* separator = new QAction(owner);
        separator->setSeparator(true);
        owner->addAction(separator);
        return separator;
    }
    auto* action = new QAction(QString::fromLatin1(item.text), owner);
    if (item.shortcut) {
        action->setText(action->text() + '\t' + QLatin1String(item.shortcut));
        action->setShortcut(QKeySequence(QLatin1String(item.shortcut)));
    }
    action->setData(item.id);
    owner->addAction(action);
    return action;
}

template <std::size_t N>
QMenu* AddMenu(QMenuBar* bar, const char* title, const MenuItem (&items)[N]) {
    QMenu* menu = bar->addMenu(QString::fromLatin1(title));
    for (const MenuItem& item : items) {
        AddItem(menu, item);
    }
    return menu;
}

QAction* Search(const QList<QAction*>& actions, int id, QMenu** holder, QMenu* within) {
    for (QAction* action : actions) {
        // Missing data converts to 0, so the validity test keeps separators and menu titles from
        // matching an id of 0.
        if (action->data().isValid() && action->data().toInt() == id) {
            *holder = within;
            return action;
        }
        if (QMenu* sub = action->menu()) {
            if (QAction* found = Search(sub->actions(), id, holder, sub)) {
                return found;
            }
        }
    }
    return nullptr;
}

} // namespace

void BuildCommandsMenu(QMenuBar* bar) {
    AddMenu(bar, "&File", kFileMenu);
    // The order counts: Tone comes third, at index 2, where the frame's SetToneMenu looks for it.
    AddItem(bar, {"&System", CommandId::kSystem});
    AddItem(bar, {"&Tone", CommandId::kToneItem});
    AddItem(bar, {"T&imbre ", CommandId::kTimbre});
    AddItem(bar, {"&Patch", CommandId::kPatch});
    AddMenu(bar, "&Window", kWindowMenu);
    // FindCommand's result is used unchecked, so the menu with the item has to be added first.
    FindCommand(bar, CommandId::kCompare)->setCheckable(true);
    QAction* keyboard = FindCommand(bar, CommandId::kKeyboard);
    keyboard->setCheckable(true);
    keyboard->setChecked(true);
    AddMenu(bar, "T&ools", kToolsMenu);
    AddMenu(bar, "Histor&y", kHistoryMenu);
    FindCommand(bar, CommandId::kUndo)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    FindCommand(bar, CommandId::kRedo)
        ->setShortcuts(
            {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    AddMenu(bar, "&Help", kHelpMenu);
}

QMenu* MakeToneMenu(SynthMode mode, QWidget* parent) {
    auto* menu = new QMenu(QStringLiteral("&Tone"), parent);
    if (mode == SynthMode::Performance) {
        for (const MenuItem& item : kPerformanceTones) {
            AddItem(menu, item);
        }
        return menu;
    }
    for (int n = 0; n < CommandId::kPartRange; ++n) {
        // For n = 2 this gives "Part &3" with id kToneEdit + 2. The bytes need to live only
        // through the call, since AddItem copies them into a QString.
        const QByteArray text = "Part &" + QByteArray::number(n + 1);
        AddItem(menu, {text.constData(), CommandId::kToneEdit + n});
    }
    return menu;
}

QAction* FindCommand(const QMenuBar* bar, int id) {
    QMenu* holder = nullptr;
    return Search(bar->actions(), id, &holder, nullptr);
}

QMenu* MenuOfCommand(const QMenuBar* bar, int id) {
    // Search writes holder only on a match and passes null for the bar's own level, so a missing
    // item and a top-level one give the same answer.
    QMenu* holder = nullptr;
    Search(bar->actions(), id, &holder, nullptr);
    return holder;
}

} // namespace varnock
