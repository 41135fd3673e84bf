/*
 * Runs the main window: one editor in a scroll area, the keyboard strip below it, the menu bar and
 * the status bar. Menu choices and commands sent by the editors' controls both arrive in Command,
 * which finds the id in kCommands, calls the member listed there and commits a history step unless
 * the row says None. Gestures on the editor's controls reach the same CommitStep through the
 * gesture filter. Commands that show another editor make it and pass it to ReplaceEditor. SetUp
 * has to follow construction, since it sizes the strip and installs the first editor.
 */
#include "gui/app/MainFrame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QStatusBar>
#include <QStyle>

#include <algorithm>

#include "core/history/StepDescription.h"
#include "core/history/TransferScope.h"
#include "core/midi/MemoryTransfer.h"
#include "core/midi/Prompter.h"
#include "gui/app/AboutDialog.h"
#include "gui/app/FrameMenus.h"
#include "gui/app/GestureCommitter.h"
#include "gui/app/HistoryDialog.h"
#include "gui/app/ServerLostNotice.h"
#include "gui/app/Session.h"
#include "gui/app/SetupDialog.h"
#include "gui/dialogs/SaveTimbreDialog.h"
#include "gui/dialogs/SaveToneDialog.h"
#include "gui/dialogs/SelectTimbreDialog.h"
#include "gui/dialogs/SelectToneDialog.h"
#include "gui/keyboard/KeyboardWindow.h"
#include "gui/library/OpenLibraryDialog.h"
#include "gui/library/SaveLibraryDialog.h"
#include "gui/state/CommandIds.h"
#include "gui/state/EditorWindow.h"
#include "gui/state/FrameCommand.h"
#include "gui/state/HelpWindow.h"
#include "gui/toneedit/ToneEditWindow.h"
#include "gui/tools/CollectionWindow.h"
#include "gui/tools/MonitorWindow.h"
#include "gui/widgets/DialogUnits.h"
#include "gui/widgets/ProgressBox.h"
#include "gui/widgets/ScreenRoom.h"
#include "gui/widgets/WindowPlace.h"

namespace varnock {

namespace {

// Dialog units of the editor windows and of the keyboard strip below them.
constexpr int kEditorWidth = 425;
constexpr int kEditorHeight = 290;

constexpr int kStoreCommands[] = {CommandId::kSaveTone,     CommandId::kSaveTone + 1,
                                  CommandId::kSaveTone + 2, CommandId::kSaveTone + 3,
                                  CommandId::kSaveTone + 4, CommandId::kSaveTone + 5,
                                  CommandId::kSaveTone + 6, CommandId::kSaveTone + 7,
                                  CommandId::kStoreTimbre,  CommandId::kStorePatch};

constexpr int kConfirmationTime = 10000; // ms a store, load or save stays confirmed
constexpr const char* kUndoneText = "Undone: ";
constexpr const char* kRedoneText = "Redone: ";

constexpr int kPartDigit = 5; // "Part 3": the 3

// "Part", "Timb", "Patc": which store command heads the File menu; 0 none.
int StoreCommandFor(const QString& name) {
    // "Part 3" is six characters long, so index 5 exists and holds 3, which gives kSaveTone + 2.
    // "Part 9" passes none of the tests and ends at 0.
    if (name.startsWith(QStringLiteral("Part")) && name.size() > kPartDigit &&
        name[kPartDigit] >= '1' && name[kPartDigit] <= '8') {
        return CommandId::kSaveTone + name[kPartDigit].digitValue() - 1;
    }
    if (name.startsWith(QStringLiteral("Timb"))) {
        return CommandId::kStoreTimbre;
    }
    if (name.startsWith(QStringLiteral("Patc"))) {
        return CommandId::kStorePatch;
    }
    return 0;
}

QString ToneEditName(int tone) {
    return QStringLiteral("Part %1").arg(tone + 1);
}

} // namespace

// What a command leaves in the history.
enum class MainFrame::Step {
    Commit,   // a step of whatever it sent
    Transfer, // moves data between the program and the instrument: one step,
              // however many sends it takes, and undo and redo refused meanwhile
    None,     // nothing: it changes nothing, or is the history itself
};

// Both ends are inclusive. The action gets the full id, and one that needs a part or tone number
// subtracts the base of its range.
struct MainFrame::CommandRange {
    int first;
    int last;
    void (MainFrame::*action)(int id);
    Step step = Step::Commit;
};

// Command takes the first row whose range holds the id, so where ranges overlapped the earlier row
// would win. Rows without a step value take Commit.
const MainFrame::CommandRange MainFrame::kCommands[] = {
    {CommandId::kOpenLibrary, CommandId::kOpenLibrary, &MainFrame::OpenLibrary, Step::Transfer},
    {CommandId::kSaveLibrary, CommandId::kSaveLibrary, &MainFrame::SaveLibrary, Step::Transfer},
    {CommandId::kExit, CommandId::kExit, &MainFrame::Exit},
    {CommandId::kSystem, CommandId::kSystem, &MainFrame::ShowSystem},
    {CommandId::kPatch, CommandId::kPatch, &MainFrame::ShowPatch},
    {CommandId::kTimbre, CommandId::kTimbre + CommandId::kLastPart, &MainFrame::ShowTimbre},
    {CommandId::kToneEdit, CommandId::kToneEdit + CommandId::kLastPart, &MainFrame::ShowToneEdit},
    {CommandId::kCompare, CommandId::kCompare, &MainFrame::Compare},
    {CommandId::kRefresh, CommandId::kRefresh, &MainFrame::Refresh, Step::Transfer},
    {CommandId::kSelectTone, CommandId::kSelectTone + CommandId::kLastPart, &MainFrame::SelectTone},
    {CommandId::kSelectTimbre, CommandId::kSelectTimbre + CommandId::kLastPart,
     &MainFrame::SelectTimbre},
    {CommandId::kSaveTone, CommandId::kSaveTone + CommandId::kLastPart, &MainFrame::SaveTone,
     Step::Transfer},
    {CommandId::kSaveTimbre, CommandId::kSaveTimbre + CommandId::kLastPart, &MainFrame::SaveTimbre,
     Step::Transfer},
    {CommandId::kStorePatch, CommandId::kStorePatch, &MainFrame::EditorOwnCommand, Step::Transfer},
    {CommandId::kStoreTimbre, CommandId::kStoreTimbre, &MainFrame::EditorOwnCommand,
     Step::Transfer},
    {CommandId::kCopyPartial, CommandId::kCopyPartial + CommandId::kLastPartial,
     &MainFrame::EditorOwnCommand},
    {CommandId::kPastePartial, CommandId::kPastePartial + CommandId::kLastPartial,
     &MainFrame::EditorOwnCommand},
    {CommandId::kMutate, CommandId::kMutate, &MainFrame::EditorOwnCommand},
    // The tone editor's design tools, up to the nudges toward and away from each part.
    {CommandId::kMorph, CommandId::kBlend, &MainFrame::EditorOwnCommand},
    {CommandId::kNudgeToward, CommandId::kNudgeAway + CommandId::kLastPart,
     &MainFrame::EditorOwnCommand},
    {CommandId::kKeyboard, CommandId::kKeyboard, &MainFrame::ToggleKeyboard},
    {CommandId::kSetup, CommandId::kSetup, &MainFrame::Setup},
    {CommandId::kHelp, CommandId::kHelp, &MainFrame::Help},
    {CommandId::kHelpIndex, CommandId::kHelpIndex, &MainFrame::HelpIndex},
    {CommandId::kAbout, CommandId::kAbout, &MainFrame::About},
    {CommandId::kUndo, CommandId::kUndo, &MainFrame::Undo, Step::None},
    {CommandId::kRedo, CommandId::kRedo, &MainFrame::Redo, Step::None},
    {CommandId::kHistory, CommandId::kHistory, &MainFrame::ShowHistory, Step::None},
    {CommandId::kMidiMonitor, CommandId::kMidiMonitor, &MainFrame::MidiMonitor},
    // Showing the collection changes nothing, and would take its auditions
    // into a step.
    {CommandId::kCollection, CommandId::kCollection, &MainFrame::Collection, Step::None},
    {CommandId::kVirtualPanel, CommandId::kVirtualPanel, &MainFrame::ShowPanel},
};

MainFrame::MainFrame(Session& session, EditorFactory& editors)
    : session_(session), editors_(editors), client_(new QWidget(this)),
      editorArea_(new QScrollArea(client_)), keyboard_(new KeyboardWindow(client_, session.link)) {
    setWindowTitle(kTitle);
    setCentralWidget(client_);
    editorArea_->setFrameShape(QFrame::NoFrame);
    editorArea_->setWidgetResizable(true);
    // Child geometry follows client_, whose size also depends on the menu and status bars, so its
    // resize events are watched instead of the frame's.
    client_->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // The editor itself takes the focus as it opens; its top left shows first.
        if (editor_ && now && now != editor_ && editor_->isAncestorOf(now)) {
            editorArea_->ensureWidgetVisible(now);
        }
    });
    // The menus have to exist before SetPanel below, which looks up the panel's item and uses it
    // unchecked.
    BuildCommandsMenu(menuBar());
    statusBar()->addWidget(new ServerLostNotice(session_.link, statusBar()), 1);
    session_.state.confirmDone = [this](const std::string& text) {
        statusBar()->showMessage(QString::fromStdString(text), kConfirmationTime);
    };
    // The lambda reads editor_ when an event arrives, so it follows a replaced editor without the
    // filter being installed again.
    gestures_ = new GestureCommitter(
        this, [this](QWidget* w) { return editor_ && (w == editor_ || editor_->isAncestorOf(w)); },
        [this](const QString& label, const QString& mergeKey) { CommitStep(label, mergeKey); });
    qApp->installEventFilter(gestures_);
    SetPanel(nullptr);
    connect(menuBar(), &QMenuBar::triggered, this, [this](QAction* action) {
        if (action->data().isValid()) {
            Command(action->data().toInt());
        }
    });
}

MainFrame::~MainFrame() {
    // Destroying the editor and the other widgets sends events and focus
    // changes the filter and the focus follower would test against members
    // that are gone by then.
    delete gestures_;
    disconnect(qApp, nullptr, this, nullptr);
    // The callback captures this and is kept in the session's state, so it must not be called once
    // the frame is gone.
    session_.state.confirmDone = nullptr;
}

void MainFrame::SetUp() {
    keyboardHeight_ = DialogUnits(this).Y(KeyboardWindow::kHeightUnits);

    MidiLink& link = session_.link;
    SynthMemory& memory = session_.memory;
    // This result only picks the first editor: System when the call ends in Done, else Patch.
    // EnsureMode checks again below because it also builds the matching Tone menu.
    const bool multiTimbral =
        EnsureSynthMode(link, memory, SynthMode::MultiTimbral, false).status ==
        TransferStatus::Done;
    const QString name = multiTimbral ? QStringLiteral("System") : QStringLiteral("Patch");
    const EditorKind first = multiTimbral ? EditorKind::System : EditorKind::Patch;
    SetFrameCaption(name);
    if (editors_.Has(first)) {
        editor_ = editors_.Make(first, 0, client_);
    }
    kind_ = first;
    EnsureMode(multiTimbral ? SynthMode::MultiTimbral : SynthMode::Performance);
    UpdateStoreMenu(name);

    move(QApplication::primaryScreen()->availableGeometry().topLeft());
    // FittedSize reads the editor's own size, so it has to run before PutEditorInArea, after which
    // the scroll area resizes the editor.
    resize(FittedSize());
    (new WindowPlace(this, session_.settings.FilePath(), QStringLiteral("Main"), false))->Restore();
    PutEditorInArea();
    LayOutChildren();
    keyboard_->show();
    // Reset comes after the mode checks and the first editor, so the history starts from the
    // finished set-up, and the menu texts are then taken from it.
    session_.history.Reset();
    UpdateEditMenu();
    show();
}

QSize MainFrame::EditorClientSize() const {
    if (editor_) {
        return editor_->size();
    }
    return DialogUnits(this).Size(kEditorWidth, kEditorHeight);
}

QSize MainFrame::FittedSize() const {
    const QSize editor = EditorClientSize();
    const QSize wanted(editor.width(), editor.height() + keyboardHeight_ +
                                           menuBar()->sizeHint().height() +
                                           statusBar()->sizeHint().height());
    const QSize room = ScreenRoom(*this);
    // Say the editor is 700 wide, the whole frame wants a height of 800 and the room is 1000 by
    // 600. The fit is 700 by 600; as height was lost a vertical scroll bar will show, and with a
    // bar 16 wide the width becomes min(1000, 716) = 716.
    QSize fitted = wanted.boundedTo(room);
    // Scrolled up and down, the editor keeps its width beside the scroll bar.
    if (fitted.height() < wanted.height()) {
        fitted.setWidth(std::min(
            room.width(), wanted.width() + style()->pixelMetric(QStyle::PM_ScrollBarExtent)));
    }
    return fitted;
}

// The editor's own size is the least it is shown at: below it the area scrolls.
void MainFrame::PutEditorInArea() {
    // takeWidget gives the editor back without deleting it, or null when the area is empty. Until
    // the deferred deletion client_ owns it.
    if (QWidget* old = editorArea_->takeWidget()) {
        // Later, not now: the command may come from one of the old editor's own controls.
        old->setParent(client_);
        old->hide();
        old->deleteLater();
    }
    if (!editor_) {
        return;
    }
    // Taken before setWidget, because the area resizes its widget; afterwards size() might no
    // longer be the editor's own.
    editor_->setMinimumSize(editor_->size());
    editorArea_->setWidget(editor_);
    editor_->show();
    editor_->setFocus();
}

void MainFrame::Command(int id) {
    const auto range =
        std::find_if(std::begin(kCommands), std::end(kCommands),
                     [id](const CommandRange& r) { return id >= r.first && id <= r.last; });
    const bool known = range != std::end(kCommands);
    const Step step = known ? range->step : Step::Commit;
    // Built before the action and destroyed when Command returns, so the commit at the end still
    // falls inside it. Other commands pass null.
    const TransferScope transfer(step == Step::Transfer ? &session_.history : nullptr);
    if (known) {
        (this->*range->action)(id);
    }
    if (step != Step::None) {
        CommitStep(CommandLabel(id));
    }
}

QString MainFrame::CommandLabel(int id) const {
    if (id == CommandId::kRefresh) {
        return kRefreshStepLabel;
    }
    // "&Save Library...\tCtrl+S" becomes "Save Library". An id without a menu item, such as
    // kMutate, gives an empty label, and the step is then named after what it changed.
    const QAction* item = FindCommand(id);
    QString text = item ? item->text().section(QLatin1Char('\t'), 0, 0) : QString();
    return text.remove(QLatin1Char('&')).remove(QStringLiteral("...")).trimmed();
}

// Stores and loads commit their own steps, so the menu follows the history
// after every command and gesture, not only after a commit here.
void MainFrame::CommitStep(const QString& label, const QString& mergeKey) {
    session_.history.Commit(label.toStdString(), mergeKey.toStdString());
    UpdateEditMenu();
}

// Runs after commits, undo, redo and loads alike, so that both items name the step they would act
// on next. The text after the tab is display only; the shortcuts set by BuildCommandsMenu stay
// bound.
void MainFrame::UpdateEditMenu() {
    const History& history = session_.history;
    const auto itemText = [](const char* verb, const HistoryStep* step, const char* keys) {
        // A load's label goes on to list the areas; the menu keeps to its file.
        const QString label =
            step ? QStringLiteral(" ") +
                       QString::fromStdString(step->label).section(QStringLiteral(": "), 0, 0)
                 : QString();
        // The label "Load a.syx: Tones" turns into "&Undo Load a.syx", a tab and "Ctrl+Z".
        return QString::fromLatin1(verb) + label + QLatin1Char('\t') + QString::fromLatin1(keys);
    };
    QAction* undo = FindCommand(CommandId::kUndo);
    undo->setText(itemText("&Undo", history.NextUndo(), "Ctrl+Z"));
    undo->setEnabled(history.NextUndo() != nullptr);
    QAction* redo = FindCommand(CommandId::kRedo);
    redo->setText(itemText("&Redo", history.NextRedo(), "Ctrl+Shift+Z"));
    redo->setEnabled(history.NextRedo() != nullptr);
}

void MainFrame::Undo(int) {
    // Fetched before the undo, since NextUndo no longer names this step once it is undone.
    const HistoryStep* step = session_.history.NextUndo();
    Undone(session_.history.Undo(session_.link), step, kUndoneText);
}

void MainFrame::Redo(int) {
    const HistoryStep* step = session_.history.NextRedo();
    Undone(session_.history.Redo(session_.link), step, kRedoneText);
}

void MainFrame::ShowHistory(int) {
    HistoryDialog dialog(this, session_.history);
    (new WindowPlace(&dialog, session_.settings.FilePath(), QStringLiteral("History")))->Restore();
    if (dialog.exec() == QDialog::Accepted) {
        const History& history = session_.history;
        const std::size_t target = dialog.ChosenPosition();
        // The first step on the way to the target, taken before GoTo moves the position: from
        // position 5, target 2 starts with the next undo and target 7 with the next redo.
        const HistoryStep* step =
            target < history.Position() ? history.NextUndo() : history.NextRedo();
        Undone(session_.history.GoTo(session_.link, target), step);
    }
}

// Common end of Undo, Redo and a jump from the history dialog. A refusal is told in a message,
// while success refreshes the editor; the menu is updated in both cases.
void MainFrame::Undone(HistoryStatus status, const HistoryStep* step, const char* done) {
    if (status == HistoryStatus::TransferRunning) {
        session_.link.prompter.Show({kTransferRunningText, kTitle, PromptIcon::Exclamation,
                                     PromptButtons::Ok, PromptButton::Ok, this});
    }
    if (status == HistoryStatus::CannotUndo && step) {
        session_.link.prompter.Show({step->label + ": " + step->cannotUndo, kTitle,
                                     PromptIcon::Exclamation, PromptButtons::Ok, PromptButton::Ok,
                                     this});
    }
    // The step changed data the editor may show, so the editor is refreshed and the compare mark
    // taken off.
    if (status == HistoryStatus::Done && editor_) {
        SetCompareMark(false);
        editor_->RefreshAll();
    }
    if (status == HistoryStatus::Done && step && done) {
        session_.state.ConfirmDone(done + StepSummary(*step));
    }
    UpdateEditMenu();
}

// The old editor is still in the scroll area here, next to the new one the caller made. editor_
// has to be set before PutEditorInArea, which takes the old widget out of the area and installs
// whatever editor_ holds, or nothing when it is null.
void MainFrame::ReplaceEditor(EditorKind newKind, const QString& name, EditorWindow* newEditor) {
    kind_ = newKind;
    SetFrameCaption(name);
    SetCompareMark(false);
    editor_ = newEditor;
    UpdateStoreMenu(name);
    PutEditorInArea();
}

void MainFrame::SetFrameCaption(const QString& name) {
    setWindowTitle(QStringLiteral("%1 - %2").arg(kTitle, name));
    // The area takes the focus on its way to the editor: it says whose it is.
    editorArea_->setAccessibleName(name);
}

void MainFrame::UpdateStoreMenu(const QString& name) {
    for (int id : kStoreCommands) {
        // Deleting an action also takes it out of its menu, so the loop ends when FindCommand
        // finds none left.
        while (QAction* item = FindCommand(id)) {
            delete item;
        }
    }
    // Going from "Part 3" to "Patch" drops the item with kSaveTone + 2 and puts one with
    // kStorePatch above Open Library; "System" gives 0 and leaves the File menu without a store
    // item.
    if (const int store = StoreCommandFor(name)) {
        QMenu* file = MenuOfCommand(menuBar(), CommandId::kOpenLibrary);
        auto* item =
            new QAction(QString::fromLatin1(kStoreText) + QStringLiteral("\tCtrl+Shift+S"), file);
        item->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
        item->setData(store);
        file->insertAction(FindCommand(CommandId::kOpenLibrary), item);
    }
    menuBar()->update();
}

bool MainFrame::EnsureMode(SynthMode mode) {
    // check.mode is dereferenced only on Done. On failure the Tone menu stays as it is, and the
    // Show commands that call this return with the present editor untouched.
    const ModeCheck check = EnsureSynthMode(session_.link, session_.memory, mode, true);
    if (check.status == TransferStatus::Done) {
        SetToneMenu(*check.mode);
    }
    return check.status == TransferStatus::Done;
}

void MainFrame::SetToneMenu(SynthMode mode) {
    // File, System, Tone: index 2. The first call finds the plain item from BuildCommandsMenu
    // there, later calls the menu put in below, which goes before Timbre and so lands at 2 again.
    constexpr int kTonePosition = 2;
    if (QAction* old = menuBar()->actions().value(kTonePosition)) {
        menuBar()->removeAction(old);
        // A menu owns its title action, so deleting the menu deletes old with it; a plain item has
        // to be deleted itself.
        if (QMenu* menu = old->menu()) {
            delete menu;
        } else {
            delete old;
        }
    }
    menuBar()->insertMenu(FindCommand(CommandId::kTimbre), MakeToneMenu(mode, this));
    // SelectTimbre itself does not check the mode; disabling its menu item outside multi-timbral
    // mode does that here.
    FindCommand(CommandId::kSelectTimbre)->setEnabled(mode == SynthMode::MultiTimbral);
    menuBar()->update();
}

void MainFrame::SetPanel(QWidget* panel) {
    panel_ = panel;
    // The constructor passes null, so the item starts disabled until a panel is set.
    FindCommand(CommandId::kVirtualPanel)->setEnabled(panel != nullptr);
}

void MainFrame::ShowPanel(int) {
    if (panel_) {
        panel_->show();
        panel_->raise();
        panel_->activateWindow();
    }
}

QAction* MainFrame::FindCommand(int id) const {
    return varnock::FindCommand(menuBar(), id);
}

// Commands posted by the editors' controls (tone buttons and their pop-ups).
bool MainFrame::event(QEvent* event) {
    if (event->type() != FrameCommandEvent::kType) {
        return QMainWindow::event(event);
    }
    Command(static_cast<FrameCommandEvent*>(event)->command);
    return true;
}

bool MainFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched == client_ && event->type() == QEvent::Resize) {
        LayOutChildren();
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainFrame::closeEvent(QCloseEvent* event) {
    QMainWindow::closeEvent(event);
    // Asks the application to end with the frame, even when the monitor, collection or another
    // window is still open.
    QCoreApplication::quit();
}

void MainFrame::LayOutChildren() {
    const int w = client_->width();
    const int h = client_->height();
    // With a height of 600 and a strip of 80, the editor area gets 0 to 520 and the strip the
    // rest. The strip's room is kept while it is hidden.
    keyboard_->setGeometry(0, h - keyboardHeight_, w, keyboardHeight_);
    editorArea_->setGeometry(0, 0, w, h - keyboardHeight_);
}

void MainFrame::SetCompareMark(bool on) {
    compareMarked_ = on;
    // Qt flips the tick of a clicked checkable item by itself, so the tick is set from the flag,
    // not toggled a second time.
    FindCommand(CommandId::kCompare)->setChecked(on);
}

void MainFrame::Exit(int) {
    close();
}

void MainFrame::ShowSystem(int) {
    if (!editors_.Has(EditorKind::System) || !EnsureMode(SynthMode::MultiTimbral)) {
        return;
    }
    ReplaceEditor(EditorKind::System, QStringLiteral("System"),
                  editors_.Make(EditorKind::System, 0, client_));
}

void MainFrame::ShowPatch(int) {
    // The mode switch comes last, so it is not asked for when the link has no patch area or there
    // is no editor to show.
    if (!session_.link.patchAreaPresent || !editors_.Has(EditorKind::Patch) ||
        !EnsureMode(SynthMode::Performance)) {
        return;
    }
    ReplaceEditor(EditorKind::Patch, QStringLiteral("Patch"),
                  editors_.Make(EditorKind::Patch, 0, client_));
}

void MainFrame::ShowTimbre(int id) {
    if (!editors_.Has(EditorKind::Timbre) || !EnsureMode(SynthMode::MultiTimbral)) {
        return;
    }
    ReplaceEditor(EditorKind::Timbre, QStringLiteral("Timbre"),
                  editors_.Make(EditorKind::Timbre, id - CommandId::kTimbre, client_));
}

void MainFrame::ShowToneEdit(int id) {
    if (!editors_.Has(EditorKind::ToneEdit)) {
        return;
    }
    // kToneEdit + 2 gives tone 2, named "Part 3", from which UpdateStoreMenu derives the store
    // command kSaveTone + 2. No mode is asked for, as the Tone menus of both modes send these ids.
    const int tone = id - CommandId::kToneEdit;
    ReplaceEditor(EditorKind::ToneEdit, ToneEditName(tone),
                  editors_.Make(EditorKind::ToneEdit, tone, client_));
}

void MainFrame::Compare(int) {
    if (!editor_ || !editor_->GetSnapshot()) {
        return;
    }
    // The mark flips with each exchange, so a second Compare takes it off again; showing another
    // editor clears it.
    SetCompareMark(!compareMarked_);
    editor_->GetSnapshot()->Exchange();
    editor_->RefreshAll();
}

void MainFrame::Refresh(int) {
    SetCompareMark(false);
    ProgressBox progress(this);
    ReadSynthMemory(session_.link, session_.memory, kReadAll, kAllTones, &progress);
    if (editor_) {
        editor_->RefreshAll();
    }
}

void MainFrame::EditorOwnCommand(int id) {
    if (editor_) {
        editor_->EditorCommand(id);
    }
}

void MainFrame::ToggleKeyboard(int) {
    keyboardShown_ = !keyboardShown_;
    session_.state.keyboardEnabled.SetShown(keyboardShown_);
    keyboard_->setVisible(keyboardShown_);
    FindCommand(CommandId::kKeyboard)->setChecked(keyboardShown_);
}

void MainFrame::SaveTone(int id) {
    SaveToneDialog dialog(this, session_.state, session_.memory, session_.link,
                          id - CommandId::kSaveTone);
    dialog.exec();
}

void MainFrame::SaveTimbre(int id) {
    SaveTimbreDialog dialog(this, session_.state, session_.memory, session_.link,
                            id - CommandId::kSaveTimbre);
    dialog.exec();
}

void MainFrame::OpenLibrary(int) {
    OpenLibraryFile(QString());
}

void MainFrame::OpenLibraryFile(const QString& path) {
    // Command holds a scope of its own when the menu item led here, so two are nested then. A
    // direct call with a path has only this one, and only the update below to bring the menu up to
    // date.
    const TransferScope transfer(&session_.history);
    OpenLibraryDialog::OpenLibrary(this, session_.state, session_.link, session_.memory, editor_,
                                   path);
    UpdateEditMenu();
}

void MainFrame::SaveLibrary(int) {
    SaveLibraryDialog::SaveLibrary(this, session_.state, session_.link, session_.save,
                                   &session_.memory);
}

namespace {

// A selection asked for while the Tone edit window is shown is for its tone.
int SelectionPart(EditorWindow* editor, int n) {
    // The menu sends plain kSelectTone, so n is 0; with the tone window of area 4 on show, 4 is
    // used instead. A null editor fails the cast and keeps n.
    if (auto* toneEdit = qobject_cast<ToneEditWindow*>(editor)) {
        return toneEdit->Area();
    }
    return n;
}

} // namespace

void MainFrame::SelectTone(int id) {
    const int n = SelectionPart(editor_, id - CommandId::kSelectTone);
    QWidget* parent = editor_ ? static_cast<QWidget*>(editor_) : this;
    // The mode decides which dialog opens. Outside multi-timbral mode there are just two tones,
    // Upper and Lower, so n from 2 up opens nothing.
    if (EnsureSynthMode(session_.link, session_.memory, SynthMode::MultiTimbral, false).status ==
        TransferStatus::Done) {
        SelectToneDialog dialog(parent, session_.state, session_.link, session_.memory, n);
        dialog.exec();
    } else if (n < 2) {
        SelectPatchToneDialog dialog(parent, session_.state, session_.link, session_.memory, n);
        dialog.exec();
    }
}

void MainFrame::SelectTimbre(int id) {
    QWidget* parent = editor_ ? static_cast<QWidget*>(editor_) : this;
    SelectTimbreDialog dialog(parent, session_.state, session_.link, session_.memory,
                              SelectionPart(editor_, id - CommandId::kSelectTimbre));
    dialog.exec();
}

void MainFrame::Setup(int) {
    SetupDialog dialog(this, session_.state, session_.link, session_.settings);
    dialog.exec();
}

void MainFrame::Help(int) {
    OpenHelp(session_.state);
}

void MainFrame::HelpIndex(int) {
    OpenHelpIndex(session_.state);
}

void MainFrame::About(int) {
    AboutDialog dialog(this);
    dialog.exec();
}

void MainFrame::MidiMonitor(int) {
    // Made on first use and then kept; later commands only bring the same window to the front.
    if (!monitor_) {
        monitor_ = std::make_unique<MonitorWindow>(session_.monitor, session_.memory,
                                                   session_.link.prompter, this);
        (new WindowPlace(monitor_.get(), session_.settings.FilePath(), QStringLiteral("Monitor")))
            ->Restore();
    }
    monitor_->show();
    monitor_->raise();
    monitor_->activateWindow();
}

void MainFrame::Collection(int) {
    if (!collection_) {
        // Held locally until Open succeeds: a failure destroys the window and leaves collection_
        // null.
        auto window = std::make_unique<CollectionWindow>(session_.link, session_.memory,
                                                         session_.state, session_.link.prompter,
                                                         session_.settings.FilePath(), this);
        window->OnKept([this] { UpdateEditMenu(); });
        window->OnAreasChanged([this] {
            // editor_ is looked up when the callback runs, since the editor may have been replaced
            // or be absent by then.
            if (editor_) {
                PostEditorRefresh(editor_);
            }
        });
        // Without a usable index the program goes on as it was; the next
        // choice of the item tries again.
        if (!window->Open(DefaultCollectionPath())) {
            return;
        }
        collection_ = std::move(window);
        SetWindowHelp(collection_.get(), CollectionWindow::kHelpContext);
        (new WindowPlace(collection_.get(), session_.settings.FilePath(),
                         QStringLiteral("Collection")))
            ->Restore();
    }
    collection_->show();
    collection_->raise();
    collection_->activateWindow();
}

} // namespace varnock
