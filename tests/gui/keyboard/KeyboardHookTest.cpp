/*
 * Plays on the computer keys of the running program and checks which keys become MIDI notes and
 * which go to the focused control, a menu, a dialog or the help. Running starts the program and
 * hands out the messages sent since the last look, while KeyProbe stands in for a focused control.
 * SendKey and the helpers built on it deliver events with time stamps and X11 key codes to a
 * window's handle. Tests verify the start, activate the window where needed, set the focus and
 * drain old messages with Sent before they act.
 */
#include <QComboBox>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include "core/tone/ToneLocks.h"
#include "gui/app/AboutDialog.h"
#include "gui/app/HistoryDialog.h"
#include "gui/app/MainFrame.h"
#include "gui/app/VirtualFrontPanel.h"
#include "gui/controls/NameEdit.h"
#include "gui/keyboard/KeyboardWindow.h"
#include "gui/keyboard/PianoKey.h"
#include "gui/library/LibraryFileDialog.h"
#include "gui/library/OpenLibraryDialog.h"
#include "gui/library/SaveLibraryDialog.h"
#include "gui/state/CommandIds.h"
#include "gui/state/HelpWindow.h"
#include "gui/toneedit/MorphDialog.h"
#include "gui/toneedit/MutateOptionsDialog.h"
#include "gui/tools/CollectionWindow.h"
#include "gui/tools/MonitorWindow.h"
#include "tests/support/gui/ShellRig.h"

using namespace varnock;
using namespace varnock::testsupport;

namespace {

using Shorts = std::vector<std::uint32_t>;

// Packs a short message with the status in the lowest byte. Note 60 on channel 1 with velocity 100
// is 0x643C90: 0x90 for the status, 0x3C for 60 and 0x64 for 100. The plain literals in the tests
// use the same layout.
constexpr std::uint32_t Msg(std::uint32_t status, std::uint32_t data1, std::uint32_t data2) {
    return status | data1 << 8 | data2 << 16;
}

// X11 key codes of a US keyboard.
constexpr quint32 kCodeQ = 24;
// Codes rise by one along a row, so I, seven keys after Q at 24, is 31.
constexpr quint32 kCodeI = 31;
constexpr quint32 kCodeNine = 18;
constexpr quint32 kCodeA = 38;
constexpr quint32 kCodeO = 32;
constexpr quint32 kCodeW = 25;
// The digit row starts at code 10 with the key 1, which makes 3 code 12 and 9 code 18.
constexpr quint32 kCodeThree = 12;

// The macro has to expand to a string literal, since QStringLiteral accepts nothing else.
const QString kHelpFile = QStringLiteral(VARNOCK_HELP_FILE);

// A control that records the keys that reach it.
class KeyProbe : public QWidget {
  public:
    // StrongFocus takes the focus by Tab as well as by click, which the Tab test relies on.
    explicit KeyProbe(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::StrongFocus); }
    QList<int> keys;

  protected:
    // Accepting the event ends its way here, so it does not go on to the parent. Releases are not
    // recorded, and an empty list therefore speaks for presses alone.
    void keyPressEvent(QKeyEvent* event) override {
        keys << event->key();
        event->accept();
    }
};

// The running program on the virtual D-10, with the channel messages it
// sends once it is up.
class Running {
  public:
    // A constructor cannot end the test that runs it, so the result of StartUp is kept for the
    // test to verify. Messages sent while starting up count as seen and stay out of the first
    // Sent.
    explicit Running(SynthMode mode = SynthMode::MultiTimbral) : rig({.mode = mode}) {
        started = rig.StartUp();
        seen_ = rig.Recorder().shortSent.size();
    }

    MainFrame& Frame() const { return rig.Frame(); }
    KeyboardWindow* Keyboard() const { return Frame().Keyboard(); }
    // Strip keys count from 0 at the low end and are named 101 + key. Key 0 is note 36, so key 24,
    // named 125, is note 60, the one Q plays before any octave shift.
    PianoKey* Key(int key) const {
        return Keyboard()->findChild<PianoKey*>(QString::number(101 + key));
    }
    // The keys the strip marks as reached by the computer keys.
    QList<int> Marked() const {
        QList<int> marked;
        // The strip has 61 keys, notes 36 to 96.
        for (int key = 0; key < 61; ++key) {
            if (Key(key)->IsReached()) {
                marked << key;
            }
        }
        return marked;
    }
    // Made on first use as a child of the editor, which then owns it. It has to be shown, because
    // a hidden widget does not receive the keyboard focus.
    KeyProbe* Probe() {
        if (!probe_) {
            probe_ = new KeyProbe(Frame().Editor());
            probe_->setGeometry(0, 0, 10, 10);
            probe_->show();
        }
        return probe_;
    }
    bool Activate() {
        Frame().activateWindow();
        return QTest::qWaitForWindowActive(&Frame());
    }
    // What went out once the events so far are handled.
    Shorts Sent() {
        // Pending events go first, or messages caused by the keys just pressed could be left over
        // for the next call.
        QCoreApplication::processEvents();
        const Shorts& all = rig.Recorder().shortSent;
        // Copies what lies behind the mark and then moves the mark to the end, so each message is
        // returned once. A call whose result is ignored clears the ground for the next check.
        Shorts sent(all.begin() + static_cast<std::ptrdiff_t>(seen_), all.end());
        seen_ = all.size();
        return sent;
    }

    ShellRig rig;
    bool started = false;

  private:
    KeyProbe* probe_ = nullptr;
    std::size_t seen_ = 0;
};

// Each key event a moment after the one before, as from a keyboard.
ulong NextTime() {
    // One clock serves all events of the process. Separate keystrokes get times ten apart, which
    // sets them off from a repeat pair at a single time.
    static ulong time = 1000;
    return time += 10;
}

// One key event as the platform hands it to a window.
void SendKey(QWidget* window, QEvent::Type type, int key, quint32 keycode = 0,
             Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool repeat = false,
             const QString& text = {}, ulong time = NextTime()) {
    // The code goes in as the native scan code, which is where Qt reports the X11 key code.
    QKeyEvent event(type, key, modifiers, keycode, 0, 0, text, repeat);
    event.setTimestamp(time);
    // Aims at the QWindow and not at a widget, so the event passes through Qt's window and focus
    // handling as a real key does. The widget must be a top-level window that has been shown,
    // since windowHandle is null before the native window exists.
    QCoreApplication::sendEvent(window->windowHandle(), &event);
}

// A held key repeating as X servers do it: a release and a press at one
// time, marked as repeats or not.
void RepeatPair(QWidget* window, int key, quint32 keycode, bool marked) {
    // Read once and used for both events. The default argument of SendKey would take a new time
    // for each and turn the pair into a real release and a new stroke.
    const ulong time = NextTime();
    SendKey(window, QEvent::KeyRelease, key, keycode, {}, marked, {}, time);
    SendKey(window, QEvent::KeyPress, key, keycode, {}, marked, {}, time);
}

void Press(QWidget* window, int key, quint32 keycode = 0,
           Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    SendKey(window, QEvent::KeyPress, key, keycode, modifiers);
}

void Release(QWidget* window, int key, quint32 keycode = 0,
             Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    SendKey(window, QEvent::KeyRelease, key, keycode, modifiers);
}

// Lower-case letters as a US keyboard types them, key down and up.
void Type(QWidget* window, const QString& letters) {
    // The place in the row gives the code: w is column 1 of the first row, so 24 + 1 = 25.
    // Characters outside the three rows are passed over without an event.
    static const QString kRows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
    static const quint32 kFirstCodes[] = {24, 38, 52};
    for (const QChar letter : letters) {
        for (int row = 0; row < 3; ++row) {
            if (const auto column = kRows[row].indexOf(letter); column >= 0) {
                const int key = Qt::Key_A + (letter.unicode() - 'a');
                const auto code = kFirstCodes[row] + static_cast<quint32>(column);
                SendKey(window, QEvent::KeyPress, key, code, {}, false, letter);
                SendKey(window, QEvent::KeyRelease, key, code, {}, false, letter);
            }
        }
    }
}

// Types letters into the file name field of the library dialog a command
// opens, once the dialog is the active window as a window manager makes it,
// and cancels it; the text the field took.
template <typename Dialog>
QString TypeFileName(MainFrame& frame, int command, const QString& letters) {
    // Remains the result when the field is not found or the dialog is not activated, so the
    // failing comparison itself tells what went wrong.
    QString typed = "(the dialog never became active)";
    // Set up before the command is given, because the command returns only after the dialog has
    // been closed.
    WhenShown<Dialog>([&](Dialog* dialog) {
        dialog->activateWindow();
        auto* fileName = dialog->FileDialog()->template findChild<QLineEdit*>("fileNameEdit");
        if (fileName && QTest::qWaitFor([dialog] { return dialog->isActiveWindow(); })) {
            fileName->setFocus();
            fileName->clear();
            Type(dialog, letters);
            typed = fileName->text();
        }
        // Stands outside the condition, so the dialog is closed on either path and the command can
        // return.
        dialog->reject();
    });
    frame.Command(command);
    return typed;
}

// The visible top-level window of type T (the tool windows carry no Q_OBJECT).
template <typename T> T* Shown() {
    // Gives null when no such window is open, which the F1 test turns into a readable text instead
    // of a crash.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* found = dynamic_cast<T*>(widget); found && found->isVisible()) {
            return found;
        }
    }
    return nullptr;
}

} // namespace

class KeyboardHookTest : public QObject {
    Q_OBJECT

  private slots:
    // Without the recording device in between: the strip's notes reach the built-in instrument.
    void TheStripPlaysTheBuiltInInstrument() {
        ShellRig rig;
        QVERIFY(rig.StartUp());
        KeyboardWindow* keyboard = rig.Frame().Keyboard();
        QVERIFY(keyboard);
        QVERIFY(keyboard->isVisible());
        // The strip has to fill exactly the height that the editor leaves in the central widget.
        QCOMPARE(keyboard->height(),
                 rig.Frame().centralWidget()->height() - rig.Frame().Editor()->height());
        VirtualD10Device& device = rig.instrument->Device();
        // Lets the traffic from starting up arrive before the count is taken, so that the click
        // alone accounts for the difference.
        rig.Settle();
        const std::uint32_t taken = device.MessagesTaken();
        QTest::mouseClick(keyboard->findChild<PianoKey*>("101"), Qt::LeftButton);
        rig.Settle();
        // A note-on for the press and a note-off for the release.
        QCOMPARE(device.MessagesTaken(), taken + 2);
    }

    // Repeats in every form a platform sends them: marked pairs, unmarked
    // pairs at one time, and presses of a key that is down.
    void HoldingQPlaysOneNote() {
        Running run;
        QVERIFY(run.started && run.Activate());
        run.Probe()->setFocus();
        run.Sent();
        Press(&run.Frame(), Qt::Key_Q, kCodeQ);
        QCOMPARE(run.Sent(), Shorts{0x643C90});
        QVERIFY(run.Key(24)->IsPressed());
        // Each round sends a marked pair, an unmarked pair and a lone press. None of them may end
        // the note or start another.
        for (int i = 0; i < 3; ++i) {
            RepeatPair(&run.Frame(), Qt::Key_Q, kCodeQ, true);
            RepeatPair(&run.Frame(), Qt::Key_Q, kCodeQ, false);
            Press(&run.Frame(), Qt::Key_Q, kCodeQ);
        }
        QCOMPARE(run.Sent(), Shorts{});
        QVERIFY(run.Key(24)->IsPressed());
        // A release with a time of its own and no press beside it is a real one and ends the note.
        Release(&run.Frame(), Qt::Key_Q, kCodeQ);
        QCOMPARE(run.Sent(), Shorts{0x003C80});
        QVERIFY(!run.Key(24)->IsPressed());

        // Let go and struck again a moment later: a new note.
        Press(&run.Frame(), Qt::Key_Q, kCodeQ);
        Release(&run.Frame(), Qt::Key_Q, kCodeQ);
        Press(&run.Frame(), Qt::Key_Q, kCodeQ);
        // Here release and press lie ten apart in time, so unlike the pairs above they do not pass
        // for a repeat.
        QCOMPARE(run.Sent(), (Shorts{0x643C90, 0x003C80, 0x643C90}));
        // Piano keys stay with the hook, so the focused control receives none of these presses,
        // the repeats included.
        QCOMPARE(run.Probe()->keys, QList<int>{});
    }

    // Octave, channel and Alt change between press and release; the
    // note-off still goes to note 60 on channel 1.
    void AHeldNoteEndsWhereItBegan_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        // After F6 the key Q stands for note 72 and after F8 for channel 2. A release worked out
        // from the current settings would send the wrong note-off and leave note 60 sounding, so
        // note and channel have to be remembered from the press.
        QTest::newRow("F6 octave up") << int(Qt::Key_F6) << Qt::KeyboardModifiers{};
        QTest::newRow("F8 channel step") << int(Qt::Key_F8) << Qt::KeyboardModifiers{};
        QTest::newRow("Alt") << int(Qt::Key_Alt) << Qt::KeyboardModifiers{Qt::AltModifier};
    }

    void AHeldNoteEndsWhereItBegan() {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        Running run;
        QVERIFY(run.started && run.Activate());
        run.Probe()->setFocus();
        Press(&run.Frame(), Qt::Key_Q, kCodeQ);
        Press(&run.Frame(), key, 0, modifiers);
        // Drops the note-on and whatever the change of setting sent, leaving the release to be
        // judged alone.
        run.Sent();
        Release(&run.Frame(), Qt::Key_Q, kCodeQ, modifiers);
        QCOMPARE(run.Sent(), Shorts{Msg(0x80, 60, 0)});
        QVERIFY(!run.Key(24)->IsPressed());
    }

    // The hook stops seeing the keys while Q is down: the note ends at once,
    // and the release, when it comes, sends nothing more.
    void LosingTheKeysEndsHeldNotes_data() {
        QTest::addColumn<QString>("loss");
        QTest::newRow("focus to a name edit") << "name edit";
        QTest::newRow("window deactivated") << "other window";
        QTest::newRow("keyboard hidden") << "keyboard command";
    }

    void LosingTheKeysEndsHeldNotes() {
        QFETCH(QString, loss);
        // Performance mode, because its editor has a name edit that can take the focus.
        Running run(SynthMode::Performance);
        QVERIFY(run.started && run.Activate());
        run.Probe()->setFocus();
        Press(&run.Frame(), Qt::Key_Q, kCodeQ);
        run.Sent();
        // Declared outside the branches so that it still exists, and is still the active window,
        // when the release is sent below.
        QWidget other;
        if (loss == "name edit") {
            auto* name = run.Frame().Editor()->findChild<NameEdit*>();
            QVERIFY(name);
            name->setFocus();
        } else if (loss == "other window") {
            other.show();
            other.activateWindow();
            QVERIFY(QTest::qWaitFor([&other] { return other.isActiveWindow(); }));
        } else {
            // The same command that shows the strip hides it when it is visible, as it is after
            // the start.
            run.Frame().Command(CommandId::kKeyboard);
        }
        QCOMPARE(run.Sent(), Shorts{Msg(0x80, 60, 0)});
        QVERIFY(!run.Key(24)->IsPressed());
        // Sent to whichever window is active by now, as a platform would deliver it. The note has
        // already ended, so a second note-off would be wrong.
        Release(QApplication::activeWindow(), Qt::Key_Q, kCodeQ);
        QCOMPARE(run.Sent(), Shorts{});
    }

    void AltAndUnmappedKeysReachTheFocus() {
        Running run;
        QVERIFY(run.started && run.Activate());
        run.Probe()->setFocus();
        run.Sent();
        // Q is a piano key that Alt takes out of play, while A has no note at all. Both have to
        // arrive at the focused control, in the order pressed.
        Press(&run.Frame(), Qt::Key_Q, kCodeQ, Qt::AltModifier);
        Press(&run.Frame(), Qt::Key_A, kCodeA);
        QCOMPARE(run.Sent(), Shorts{});
        QCOMPARE(run.Probe()->keys, (QList<int>{Qt::Key_Q, Qt::Key_A}));
    }

    // Ctrl+Z and the other menu shortcuts are the editor's, never a note
    // (Ctrl+Q is Exit, so a piano key without a shortcut stands in).
    void ControlCombinationsReachTheFocus() {
        Running run;
        QVERIFY(run.started && run.Activate());
        run.Probe()->setFocus();
        run.Sent();
        Press(&run.Frame(), Qt::Key_I, kCodeI, Qt::ControlModifier);
        SendKey(&run.Frame(), QEvent::KeyRelease, Qt::Key_I, kCodeI, Qt::ControlModifier);
        QCOMPARE(run.Sent(), Shorts{});
        // Looks at the whole strip and not just at the key for I, so a key pressed through a wrong
        // mapping is caught too.
        for (PianoKey* key : run.Keyboard()->findChildren<PianoKey*>()) {
            QVERIFY(!key->IsPressed());
        }
        QCOMPARE(run.Probe()->keys, QList<int>{Qt::Key_I});
    }

    void FunctionKeysShiftTheOctave() {
        Running run;
        QVERIFY(run.started && run.Activate());
        run.Probe()->setFocus();
        run.Sent();
        const auto keys = [](int first, int last) {
            QList<int> list;
            for (int key = first; key <= last; ++key) {
                list << key;
            }
            return list;
        };
        // Twenty keys are in reach at first, from Q at key 24 up to key 43.
        QCOMPARE(run.Marked(), keys(24, 43));
        // Two steps of twelve reach the lowest offset, -24. The third must change nothing, which
        // leaves keys 0 to 19 in reach and Q on note 36.
        for (int i = 0; i < 3; ++i) {
            Press(&run.Frame(), Qt::Key_F5);
        }
        QCOMPARE(run.Marked(), keys(0, 19));
        Press(&run.Frame(), Qt::Key_Q, kCodeQ);
        QCOMPARE(run.Sent(), Shorts{Msg(0x90, 36, 100)});
        // From -24 four steps lead to +24 and the fifth is held there. Twenty keys from 48 would
        // run to 67, but the strip ends at 60, so 13 remain marked.
        for (int i = 0; i < 5; ++i) {
            Press(&run.Frame(), Qt::Key_F6);
        }
        QCOMPARE(run.Keyboard()->Player().OctaveOffset(), 24);
        QCOMPARE(run.Marked(), keys(48, 60));
        Press(&run.Frame(), Qt::Key_I, kCodeI);
        Press(&run.Frame(), Qt::Key_9, kCodeNine);
        QCOMPARE(run.Sent(), Shorts{Msg(0x90, 96, 100)});
        QCOMPARE(run.Probe()->keys, QList<int>{});
    }

    void FunctionKeysStepTheChannels() {
        Running run;
        QVERIFY(run.started && run.Activate());
        QComboBox* a = run.Keyboard()->findChild<QComboBox*>("301");
        QComboBox* b = run.Keyboard()->findChild<QComboBox*>("302");
        // F8 steps up and F7 steps down, in list A when pressed alone and in list B with Alt.
        Press(&run.Frame(), Qt::Key_F8);
        QCOMPARE(a->currentText(), QString("2"));
        Press(&run.Frame(), Qt::Key_F8, 0, Qt::AltModifier);
        QCOMPARE(b->currentText(), QString("-"));
        Press(&run.Frame(), Qt::Key_F7, 0, Qt::AltModifier);
        // Stepping down from the dash gives 16, so the dash comes after the last channel in list
        // B.
        QCOMPARE(b->currentText(), QString("16"));
        run.Sent();
        Press(&run.Frame(), Qt::Key_Q, kCodeQ);
        // One stroke sounds on both chosen channels: 0x91 is channel 2 from list A and 0x9F is
        // channel 16 from list B.
        QCOMPARE(run.Sent(), (Shorts{Msg(0x91, 60, 100), Msg(0x9F, 60, 100)}));
    }

    void EscapeResetsAndStillReachesTheFocus() {
        Running run;
        QVERIFY(run.started && run.Activate());
        run.Probe()->setFocus();
        Press(&run.Frame(), Qt::Key_Q, kCodeQ);
        run.Sent();
        Press(&run.Frame(), Qt::Key_Escape);
        const Shorts sent = run.Sent();
        // 93 messages in all, where 61 equals the number of keys on the strip. The first one is
        // controller 0x7B, all notes off in the MIDI standard, on channel 1.
        QCOMPARE(sent.size(), std::size_t{32 + 61});
        QCOMPARE(sent.front(), Msg(0xB0, 0x7B, 0));
        QVERIFY(!run.Key(24)->IsPressed());
        QCOMPARE(run.Probe()->keys, QList<int>{Qt::Key_Escape});
    }

    void EscapeStillClosesADialog() {
        Running run;
        QVERIFY(run.started && run.Activate());
        run.Sent();
        bool closed = false;
        // Has to be armed before exec, which blocks until the dialog is closed from inside this
        // handler.
        WhenShown<AboutDialog>([&](AboutDialog* dialog) {
            Press(dialog, Qt::Key_Escape);
            closed = !dialog->isVisible();
            // If Escape did not close the dialog it is rejected here, so that exec returns and the
            // test reports a failure instead of hanging.
            if (!closed) {
                dialog->reject();
            }
        });
        AboutDialog dialog(&run.Frame());
        QCOMPARE(dialog.exec(), int(QDialog::Rejected));
        QVERIFY(closed);
        // Escape does both jobs: the dialog closes and the same 93 reset messages go out as from
        // the main window.
        QCOMPARE(run.Sent().size(), std::size_t{32 + 61});
    }

    // The piano row would take O and 3 (Alt+F, Alt+T opened the menu).
    void MenuMnemonicsReachTheOpenMenu_data() {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<int>("key");
        QTest::addColumn<quint32>("code");
        QTest::addColumn<int>("command");
        QTest::newRow("File, O") << "&File" << int(Qt::Key_O) << kCodeO << CommandId::kOpenLibrary;
        // Commands for the tones are numbered in sequence from kToneEdit, so the entry with
        // mnemonic 3 is two further on.
        QTest::newRow("Tone, 3") << "&Tone" << int(Qt::Key_3) << kCodeThree
                                 << CommandId::kToneEdit + 2;
    }
    void MenuMnemonicsReachTheOpenMenu() {
        QFETCH(QString, menu);
        QFETCH(int, key);
        QFETCH(quint32, code);
        QFETCH(int, command);
        Running run;
        QVERIFY(run.started && run.Activate());
        QMenuBar* bar = run.Frame().menuBar();
        QAction* title = nullptr;
        for (QAction* action : bar->actions()) {
            if (action->text() == menu) {
                title = action;
            }
        }
        QVERIFY(title && title->menu());
        QMenu* opened = title->menu();
        run.Sent();
        QSignalSpy chosen(opened, &QMenu::triggered);
        // Of the two rows just the File one opens a dialog. For the other, closed has to stay
        // false, and the comparison at the end covers both cases.
        const bool opensDialog = command == CommandId::kOpenLibrary;
        bool closed = false;
        if (opensDialog) {
            // Armed before the key is sent, because choosing the entry opens the dialog, which has
            // to be rejected for the test to go on.
            WhenShown<OpenLibraryDialog>([&closed](OpenLibraryDialog* dialog) {
                closed = true;
                dialog->reject();
            });
        }
        // As Alt and the letter open it.
        bar->setActiveAction(title);
        // The key is sent to the menu's own window handle, so the menu has to be up as the active
        // popup first.
        QVERIFY(QTest::qWaitFor([opened] { return QApplication::activePopupWidget() == opened; }));
        // The character a plain press would type: o for Key_O and 3 for Key_3.
        const QString text = QKeySequence(key).toString().toLower();
        SendKey(opened, QEvent::KeyPress, key, code, {}, false, text);
        QCOMPARE(run.Sent(), Shorts{});
        QCOMPARE(chosen.count(), 1);
        // Each menu action carries its command id as data, so the comparison does not depend on
        // the wording of the entry.
        QCOMPARE(chosen.first().first().value<QAction*>()->data().toInt(), command);
        QTRY_COMPARE(closed, opensDialog);
    }

    // Shortcuts and typing in a text field play nothing.
    void CtrlKeysAndTextFieldsLeaveThePianoSilent() {
        Running run;
        QVERIFY(run.started && run.Activate());
        run.Probe()->setFocus();
        run.Sent();
        // W lies on the piano row and would play without Ctrl. With it the key must pass through
        // to the focus.
        Press(&run.Frame(), Qt::Key_W, kCodeW, Qt::ControlModifier);
        QCOMPARE(run.Sent(), Shorts{});
        QCOMPARE(run.Probe()->keys, QList<int>{Qt::Key_W});
        // A plain QLineEdit and not a NameEdit, so the silence checked here cannot come from the
        // switch that a name edit turns off.
        auto* field = new QLineEdit(run.Frame().Editor());
        field->show();
        field->setFocus();
        SendKey(&run.Frame(), QEvent::KeyPress, Qt::Key_Q, kCodeQ, {}, false, "q");
        QCOMPARE(field->text(), QString("q"));
        QCOMPARE(run.Sent(), Shorts{});
    }

    void NameEditSilencesThePiano() {
        Running run(SynthMode::Performance);
        QVERIFY(run.started && run.Activate());
        auto* name = run.Frame().Editor()->findChild<NameEdit*>();
        QVERIFY(name);
        name->setFocus();
        // Emptied so that the typed letter is the whole text afterwards. Messages this may cause
        // are dropped by the call to Sent below.
        name->setText({});
        // A focused name edit switches keyboardEnabled off, and moving the focus to the probe
        // below switches it on again. The same Q types a letter in the first state and plays a
        // note in the second.
        QVERIFY(!run.rig.session->state.keyboardEnabled.IsOn());
        run.Sent();
        SendKey(&run.Frame(), QEvent::KeyPress, Qt::Key_Q, kCodeQ, {}, false, "q");
        QCOMPARE(name->text(), QString("q"));
        QCOMPARE(run.Sent(), Shorts{});
        run.Probe()->setFocus();
        QVERIFY(run.rig.session->state.keyboardEnabled.IsOn());
        Press(&run.Frame(), Qt::Key_Q, kCodeQ);
        QCOMPARE(run.Sent(), Shorts{0x643C90});
    }

    void FileNamesTypeIntoTheOpenLibraryDialog() {
        Running run;
        QVERIFY(run.started && run.Activate());
        run.Sent();
        // Results are kept in flags and verified after the command, since a failing QVERIFY inside
        // the handler would return before reject and leave the dialog open.
        bool typed = false;
        bool tabbed = false;
        WhenShown<OpenLibraryDialog>([&](OpenLibraryDialog* dialog) {
            auto* fileName = dialog->FileDialog()->findChild<QLineEdit*>("fileNameEdit");
            if (fileName) {
                fileName->setFocus();
                fileName->clear();
                SendKey(dialog, QEvent::KeyPress, Qt::Key_Q, kCodeQ, {}, false, "q");
                typed = fileName->text() == "q";
                Press(dialog, Qt::Key_Tab);
                QWidget* focus = dialog->focusWidget();
                // Tab has to leave the field and land on another control of the same dialog, not
                // in the main window behind it.
                tabbed = focus && focus != fileName && dialog->isAncestorOf(focus);
            }
            dialog->reject();
        });
        run.Frame().Command(CommandId::kOpenLibrary);
        QVERIFY(typed);
        QVERIFY(tabbed);
        QCOMPARE(run.Sent(), Shorts{});
    }

    // The frame goes inactive under the dialog, and the name edit loses the
    // focus with it; neither may wake the piano inside the dialog or keep it
    // silent once the name edit is left.
    void LibraryDialogsOverANameEditTakeTheTypedName() {
        Running run(SynthMode::Performance);
        QVERIFY(run.started && run.Activate());
        auto* name = run.Frame().Editor()->findChild<NameEdit*>();
        QVERIFY(name);
        // With the focus here the piano is already switched off when the dialogs open, which is
        // the state they must neither disturb nor get stuck in.
        name->setFocus();
        run.Sent();
        QCOMPARE(TypeFileName<OpenLibraryDialog>(run.Frame(), CommandId::kOpenLibrary, "qw"),
                 QString("qw"));
        // Runs as a second dialog on purpose, so anything the first one left behind shows here.
        // The letters p, i and o lie on the piano row.
        QCOMPARE(TypeFileName<SaveLibraryDialog>(run.Frame(), CommandId::kSaveLibrary, "piano"),
                 QString("piano"));
        QCOMPARE(run.Sent(), Shorts{});
        // The dialogs took the activation away, and the hook needs the frame active before Q can
        // play again.
        QVERIFY(run.Activate());
        run.Probe()->setFocus();
        Press(&run.Frame(), Qt::Key_Q, kCodeQ);
        QCOMPARE(run.Sent(), Shorts{0x643C90});
    }

    void F1OpensTheTopicInForce() {
        Running run;
        QVERIFY(run.started && run.Activate());
        HelpWindow help;
        run.rig.session->state.help = &help;
        run.rig.session->state.helpFilePath = kHelpFile.toStdString();
        run.Probe()->setFocus();
        Press(&run.Frame(), Qt::Key_F1);
        QVERIFY(help.isVisible());
        // 512 is the help context that the system editor sets when it opens.
        QCOMPARE(help.CurrentTopic(), QString("512"));
        help.hide();
        // A context of zero means there is no topic to show. F1 then opens nothing, yet it is
        // still kept from the focused control.
        run.rig.session->state.helpContext = 0;
        Press(&run.Frame(), Qt::Key_F1);
        QVERIFY(!help.isVisible());
        QCOMPARE(run.Probe()->keys, QList<int>{});
        // The help window is declared after the running program and so is destroyed before it. The
        // program state must not go on pointing to it.
        run.rig.session->state.help = nullptr;
    }

    // Each window of its own opens its own topic, whatever editor is open; a
    // topic missing from the document would show the contents instead.
    void F1InEachWindowOpensItsTopic() {
        Running run;
        QVERIFY(run.started && run.Activate());
        HelpWindow help;
        ProgramState& state = run.rig.session->state;
        state.help = &help;
        state.helpFilePath = kHelpFile.toStdString();
        MainFrame& frame = run.Frame();
        // Hides the help first, so that finding it visible afterwards proves that this press
        // opened it. The texts in brackets match no topic number and tell in the failure report
        // which stage went wrong.
        const auto f1Opens = [&](QWidget* window) {
            if (!window) {
                return QString("(no window)");
            }
            help.hide();
            Press(window, Qt::Key_F1);
            return help.isVisible() && !help.CurrentText().contains("cannot be read")
                       ? help.CurrentTopic()
                       : QString("(no topic)");
        };
        // The windows built here have to be shown before F1 is sent, because a window has no
        // handle to send to until then.
        const auto shown = [](auto* window) {
            window->show();
            return window;
        };
        frame.Command(CommandId::kMidiMonitor);
        QCOMPARE(f1Opens(Shown<MonitorWindow>()), QString("1088"));
        // Points the collection at the rig's own directory while the window opens. The variable
        // holds for the whole process, so it is taken back right after the command.
        qputenv("VARNOCK_DATA_DIR", run.rig.dir.path().toUtf8());
        frame.Command(CommandId::kCollection);
        qunsetenv("VARNOCK_DATA_DIR");
        QCOMPARE(f1Opens(Shown<CollectionWindow>()), QString("1072"));
        frame.Command(CommandId::kVirtualPanel);
        QCOMPARE(f1Opens(run.rig.app->Panel()), QString("1152"));
        MorphDialog morph(&frame, run.rig.session->link, run.rig.session->memory, 0);
        QCOMPARE(f1Opens(shown(&morph)), QString("1104"));
        morph.hide();
        MutateOptionsDialog mutate(&frame, ToneLocks{}, 100, BuiltInToneSets(), 0);
        QCOMPARE(f1Opens(shown(&mutate)), QString("1120"));
        mutate.hide();
        QString history;
        // The history dialog holds up the command until it is closed, so its topic is read inside
        // the handler and compared afterwards.
        WhenShown<HistoryDialog>([&](HistoryDialog* dialog) {
            history = f1Opens(dialog);
            dialog->reject();
        });
        frame.Command(CommandId::kHistory);
        QCOMPARE(history, QString("1136"));
        // Back in the main window F1 shows the editor's topic again, so none of the other windows
        // has left its own behind.
        QCOMPARE(f1Opens(&frame), QString("512"));
        state.help = nullptr;
    }

    // The editor and the keyboard strip are one round: Tab leaves each for the other.
    void TabMovesWithinTheWindowThatHasTheFocus() {
        Running run;
        QVERIFY(run.started && run.Activate());
        KeyProbe* first = run.Probe();
        // Created after the first probe and therefore next to it in the tab order.
        auto* second = new KeyProbe(run.Frame().Editor());
        second->show();
        first->setFocus();
        Press(&run.Frame(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), second);
        Press(&run.Frame(), Qt::Key_Backtab, 0, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), first);
        // Tab and Backtab move the focus and are not handed to the controls as keys.
        QVERIFY(second->keys.isEmpty() && first->keys.isEmpty());

        // List B is the strip's last stop, so Tab from it goes on into the editor and Backtab
        // comes back to it.
        QComboBox* b = run.Keyboard()->findChild<QComboBox*>("302");
        b->setFocus();
        Press(&run.Frame(), Qt::Key_Tab);
        QWidget* editorFirst = QApplication::focusWidget();
        QVERIFY(editorFirst && run.Frame().Editor()->isAncestorOf(editorFirst));
        Press(&run.Frame(), Qt::Key_Backtab, 0, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), b);
        // The second probe joined the editor last, so Tab from it leaves the editor for the
        // strip's control 201.
        second->setFocus();
        Press(&run.Frame(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), QString("201"));
    }
};

QTEST_MAIN(KeyboardHookTest)
#include "KeyboardHookTest.moc"
