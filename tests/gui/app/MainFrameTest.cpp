/*
 * Drives a complete main window against an emulated instrument by the numeric command ids that its
 * menus carry, and checks what the user would see and hear from it. Each test builds its own
 * ShellRig, picks the rig's options, calls StartUp(), sends commands, and then reads the outcome
 * back from the frame, the session's memory image and the instrument's own bytes. Boxes are either
 * answered ahead through rig.prompter or, where a real one opens, handled by a WhenShown callback
 * that must be registered before the command. A slot ending in _data supplies the rows for the
 * slot of the same name.
 */
#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QSet>
#include <QTest>

#include "core/instrument/VirtualD10.h"
#include "core/midi/RequestData.h"
#include "gui/app/AboutDialog.h"
#include "gui/app/MainFrame.h"
#include "gui/app/SetupDialog.h"
#include "gui/app/VirtualFrontPanel.h"
#include "gui/editors/PatchWindow.h"
#include "gui/editors/SystemWindow.h"
#include "gui/keyboard/KeyboardWindow.h"
#include "gui/state/CommandIds.h"
#include "gui/state/HelpWindow.h"
#include "tests/support/gui/ShellRig.h"

using namespace varnock;
using namespace varnock::testsupport;

namespace {

// Values copied out of a QAction, so a list stays readable even if a later command changes the
// menus.
struct MenuLine {
    QString text;
    int id;
    bool enabled;
};

// The items of the menu titled title, separators left out.
std::vector<MenuLine> MenuItems(const MainFrame& frame, const QString& title) {
    std::vector<MenuLine> items;
    for (QAction* top : frame.menuBar()->actions()) {
        // The title has to match exactly, ampersand and trailing blank included, as in "T&imbre ".
        // An unmatched title gives an empty list, so front() or an index on the result is valid
        // only if the menu exists and has items.
        if (top->text() != title || !top->menu()) {
            continue;
        }
        for (QAction* item : top->menu()->actions()) {
            if (!item->isSeparator()) {
                // toInt() turns missing or non-numeric data into 0, so an id of 0 stands for an
                // item without a command id.
                items.push_back({item->text(), item->data().toInt(), item->isEnabled()});
            }
        }
    }
    return items;
}

QStringList TopLevelTexts(const MainFrame& frame) {
    QStringList texts;
    for (QAction* top : frame.menuBar()->actions()) {
        texts << top->text();
    }
    return texts;
}

// The cast gives null when the open editor is not a ProbeEditor. Callers use the result unchecked,
// so their rigs must be started with probeEditors set.
ProbeEditor* Probe(const MainFrame& frame) {
    return dynamic_cast<ProbeEditor*>(frame.Editor());
}

QPushButton* PanelButton(VirtualFrontPanel* panel, const char* text) {
    for (QPushButton* button : panel->findChildren<QPushButton*>()) {
        // text() returns a copy, so taking out the ampersands changes only the string compared and
        // leaves the button's label and Alt key alone. The text passed in must therefore be
        // written without them.
        if (button->text().remove(QLatin1Char('&')) == text) {
            return button;
        }
    }
    return nullptr;
}

// QStringLiteral accepts only a string literal, so the build has to define the macro with its
// quotes.
const QString kHelpFile = QStringLiteral(VARNOCK_HELP_FILE);

} // namespace

// Qt Test runs the private slots in the order they are declared. The class has no data members, so
// no test depends on an earlier one and each can be run alone by name.
class MainFrameTest : public QObject {
    Q_OBJECT

  private slots:
    void MenuBarIsTheCommandsTable() {
        ShellRig rig;
        QVERIFY(rig.StartUp());
        const MainFrame& frame = rig.Frame();
        const QStringList titles = TopLevelTexts(frame);
        QCOMPARE(titles, QStringList({"&File", "&System", "&Tone", "T&imbre ", "&Patch", "&Window",
                                      "T&ools", "Histor&y", "&Help"}));
        // Each title's Alt key reaches it alone.
        QSet<QChar> mnemonics;
        for (const QString& title : titles) {
            // In "T&imbre " the ampersand is at index 1, so the letter taken is the i at index 2.
            // The nine titles give f, s, t, i, p, w, o, y and h; two titles sharing a letter would
            // leave the set smaller than the list.
            mnemonics.insert(title[title.indexOf('&') + 1].toLower());
        }
        QCOMPARE(mnemonics.size(), titles.size());
        // These three titles carry a command id themselves. They are the same ids that the editor
        // switch rows below pass to Command() to open System, Timbre and Patch.
        QCOMPARE(frame.menuBar()->actions()[1]->data().toInt(), 2000);
        QCOMPARE(frame.menuBar()->actions()[3]->data().toInt(), 3000);
        QCOMPARE(frame.menuBar()->actions()[4]->data().toInt(), 5000);
        const std::vector<MenuLine> file = MenuItems(frame, "&File");
        // Exactly three entries also proves that no store item stands in front of Open Library.
        QCOMPARE(file.size(), std::size_t{3});
        QCOMPARE(file[0].text, QString("&Open Library...\tCtrl+O"));
        QCOMPARE(file[1].text, QString("&Save Library...\tCtrl+S"));
        QCOMPARE(file[1].id, 1002);
        QCOMPARE(file[2].text, QString("E&xit\tCtrl+Q"));
        QCOMPARE(file[2].id, 1004);
        QStringList window;
        std::vector<int> windowIds;
        for (const MenuLine& line : MenuItems(frame, "&Window")) {
            window << line.text;
            windowIds.push_back(line.id);
        }
        QCOMPARE(window, QStringList({"&Compare\tCtrl+K", "&Refresh\tCtrl+R", "&Select Tone...",
                                      "&Select Timbre...", "&Setup...", "&Keyboard"}));
        // The ids follow no order within the menu, so text and id are compared as two parallel
        // lists, and moving an item means changing both.
        QCOMPARE(windowIds, (std::vector<int>{1005, 1003, 6100, 6200, 6002, 6001}));
        // The key name after the tab in an item's text is only drawn by the menu. The shortcut
        // that really triggers the action is a separate property and could differ from it, so it
        // is checked on its own.
        QCOMPARE(frame.FindCommand(1003)->shortcut(), QKeySequence("Ctrl+R"));
        QCOMPARE(frame.FindCommand(1004)->shortcut(), QKeySequence("Ctrl+Q"));
        QVERIFY(frame.FindCommand(6001)->isChecked());
        QVERIFY(!frame.FindCommand(1005)->isChecked());
        const std::vector<MenuLine> help = MenuItems(frame, "&Help");
        QCOMPARE(help[0].text, QString("Help\tF1"));
        QCOMPARE(help[0].id, 241);
        QCOMPARE(help[1].text, QString("Index"));
        QCOMPARE(help[2].text, QString("A&bout..."));
        QCOMPARE(help[2].id, 7001);
    }

    // QFETCH and QTEST look a column up by name and require the exact type declared here, so a
    // renamed or retyped column must be changed in the test slot as well.
    void StartUpFollowsTheInstrumentsMode_data() {
        QTest::addColumn<SynthMode>("mode");
        QTest::addColumn<QString>("caption");
        // The kind travels as an int, which is why the test casts frame.Kind() before comparing.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("tones");
        QTest::addColumn<bool>("selectTimbre");
        // 0 means that the editor has no store item, and File then begins with Open Library.
        QTest::addColumn<int>("storeId");
        QTest::newRow("multi-timbral")
            << SynthMode::MultiTimbral << "Varnock - System" << int(EditorKind::System)
            << QStringList({"Part &1", "Part &2", "Part &3", "Part &4", "Part &5", "Part &6",
                            "Part &7", "Part &8"})
            << true << 0;
        QTest::newRow("performance")
            << SynthMode::Performance << "Varnock - Patch" << int(EditorKind::Patch)
            << QStringList({"Upper", "Lower"}) << false << 9001;
    }
    void StartUpFollowsTheInstrumentsMode() {
        QFETCH(SynthMode, mode);
        QFETCH(QStringList, tones);
        QFETCH(int, storeId);
        ShellRig rig({.mode = mode});
        QVERIFY(rig.StartUp());
        const MainFrame& frame = rig.Frame();
        QTEST(frame.windowTitle(), "caption");
        QTEST(int(frame.Kind()), "kind");
        QVERIFY(frame.isVisible());
        if (mode == SynthMode::MultiTimbral) {
            // This rig does not ask for probe editors, so the cast can check that the real window
            // class was opened.
            QVERIFY(dynamic_cast<SystemWindow*>(frame.Editor()));
        } else {
            QVERIFY(dynamic_cast<PatchWindow*>(frame.Editor()));
        }
        QVERIFY(frame.Editor()->isVisible());
        // The client area holds the editor above the keyboard strip.
        QCOMPARE(frame.centralWidget()->height(),
                 frame.Editor()->height() + frame.Keyboard()->height());
        QStringList toneTexts;
        int expectedId = 4000;
        for (const MenuLine& line : MenuItems(frame, "&Tone")) {
            toneTexts << line.text;
            // Tone ids run on from 4000 in menu order whatever the mode: "Part &3" is 4002, and
            // "Lower" in Performance mode is 4001.
            QCOMPARE(line.id, expectedId++);
        }
        QCOMPARE(toneTexts, tones);
        QTEST(frame.FindCommand(6200)->isEnabled(), "selectTimbre");
        const std::vector<MenuLine> file = MenuItems(frame, "&File");
        if (storeId) {
            QCOMPARE(file.front().text, QString("S&ave To Synth...\tCtrl+Shift+S"));
            QCOMPARE(file.front().id, storeId);
        } else {
            QCOMPARE(file.front().text, QString("&Open Library...\tCtrl+O"));
        }
        QVERIFY(rig.prompter.Prompts().empty());
        // The mode test put the test byte back.
        QCOMPARE(rig.InstrumentByte(kTimbreTempStart), rig.session->memory.partTimbres[0].bytes[0]);
    }

    void EditorSwitchesSetCaptionAndStoreItem_data() {
        QTest::addColumn<SynthMode>("mode");
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("storeId");
        QTest::addColumn<int>("n");
        // In the part rows the command, the store id and n all count from zero: Part 8 has 4007,
        // 10007 and 7. Timbre and Patch have store ids outside that series.
        QTest::newRow("Part &3") << SynthMode::MultiTimbral << 4002 << "Varnock - Part 3" << 10002
                                 << 2;
        QTest::newRow("Part &8") << SynthMode::MultiTimbral << 4007 << "Varnock - Part 8" << 10007
                                 << 7;
        QTest::newRow("Timbre") << SynthMode::MultiTimbral << 3000 << "Varnock - Timbre" << 10108
                                << 0;
        QTest::newRow("System") << SynthMode::MultiTimbral << 2000 << "Varnock - System" << 0 << 0;
        // Upper and Lower use the ids of the first two parts, and their captions say Part 1 and
        // Part 2 although the menu texts differ.
        QTest::newRow("Upper") << SynthMode::Performance << 4000 << "Varnock - Part 1" << 10000
                               << 0;
        QTest::newRow("Lower") << SynthMode::Performance << 4001 << "Varnock - Part 2" << 10001
                               << 1;
        QTest::newRow("Patch") << SynthMode::Performance << 5000 << "Varnock - Patch" << 9001 << 0;
    }
    void EditorSwitchesSetCaptionAndStoreItem() {
        QFETCH(SynthMode, mode);
        QFETCH(int, command);
        QFETCH(int, storeId);
        ShellRig rig({.mode = mode, .probeEditors = true});
        QVERIFY(rig.StartUp());
        MainFrame& frame = rig.Frame();
        // A QPointer turns null when its widget is destroyed, which lets the end of the test prove
        // that the old editor is really gone.
        QPointer<QWidget> previous = frame.Editor();
        frame.Command(1005); // a Compare mark that the switch must clear
        frame.Command(command);
        QTEST(frame.windowTitle(), "caption");
        QTEST(Probe(frame)->n, "n");
        // This covers the System and Patch rows too, where that kind of editor is already open
        // after the start: the command must still build a new one.
        QVERIFY(frame.Editor() != previous);
        QVERIFY(!frame.FindCommand(1005)->isChecked());
        int storeItems = 0;
        for (int id : {10000, 10001, 10002, 10003, 10004, 10005, 10006, 10007, 10108, 9001}) {
            // Each id found adds one. A store item left behind by the previous editor would raise
            // the count to 2, as when 9001 stayed in the menu after a switch from Patch to Upper.
            storeItems += frame.FindCommand(id) != nullptr;
        }
        QCOMPARE(storeItems, storeId ? 1 : 0);
        const std::vector<MenuLine> file = MenuItems(frame, "&File");
        QCOMPARE(file.front().id, storeId ? storeId : 1001);
        // A widget released with deleteLater() lives until control returns to an event loop. The
        // test does not return to one here, so the pending deletions are carried out by hand
        // before the pointer is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(previous.isNull());
        QVERIFY(rig.prompter.Prompts().empty());
    }

    // The editor itself has the focus as it opens (the computer keys play);
    // Tab from it once went on to the keyboard strip, past every control.
    void TabFromAnOpenedEditorReachesItsFirstControl_data() {
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("first");
        QTest::newRow("System") << 2000 << "100";
        QTest::newRow("Tone edit") << 4000 << "201";
    }

    void TabFromAnOpenedEditorReachesItsFirstControl() {
        QFETCH(int, command);
        QFETCH(QString, first);
        // Real editors are needed here, since the test looks for their controls by object name.
        ShellRig rig;
        QVERIFY(rig.StartUp());
        MainFrame& frame = rig.Frame();
        frame.activateWindow();
        // Keyboard focus belongs to the active window, and activation is asynchronous, so without
        // this wait focusWidget() below could still be null.
        QVERIFY(QTest::qWaitForWindowActive(&frame));
        frame.Command(command);
        QCOMPARE(QApplication::focusWidget(), frame.Editor());
        // As the platform hands it over: to the window, where the key hook sees it.
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QCoreApplication::sendEvent(frame.windowHandle(), &tab);
        QWidget* focused = QApplication::focusWidget();
        QVERIFY(focused);
        QCOMPARE(focused->objectName(), first);
        // The object name alone would not rule out a widget elsewhere in the frame, such as one in
        // the keyboard strip.
        QVERIFY(frame.Editor()->isAncestorOf(focused));
    }

    void CompareTwiceLeavesImageAndInstrumentAsTheyWere() {
        ShellRig rig({.probeEditors = true});
        QVERIFY(rig.StartUp());
        MainFrame& frame = rig.Frame();
        SynthMemory& memory = rig.session->memory;
        const std::uint8_t before = memory.systemArea[0];
        // Always a value other than the present one: 70 becomes 71, anything else becomes 70. With
        // equal values the test would pass even if Compare swapped nothing.
        const std::uint8_t edited = before == 70 ? 71 : 70;
        memory.systemArea[0] = edited;
        // The edit goes both into the image and to the instrument, so the two agree before Compare
        // is used.
        SendByte(rig.session->link, kSystemAreaStart, edited);

        frame.Command(1005);
        QVERIFY(frame.FindCommand(1005)->isChecked());
        QCOMPARE(memory.systemArea[0], before);
        QCOMPARE(rig.InstrumentByte(kSystemAreaStart), before);
        // Each Compare must refresh the editor exactly once, hence 1 here and 2 after the second.
        QCOMPARE(Probe(frame)->refreshes, 1);

        frame.Command(1005);
        QVERIFY(!frame.FindCommand(1005)->isChecked());
        QCOMPARE(memory.systemArea[0], edited);
        QCOMPARE(rig.InstrumentByte(kSystemAreaStart), edited);
        QCOMPARE(Probe(frame)->refreshes, 2);
    }

    void RefreshClearsTheMarkAndShowsTheInstrument() {
        ShellRig rig({.probeEditors = true});
        QVERIFY(rig.StartUp());
        MainFrame& frame = rig.Frame();
        frame.Command(1005);
        rig.Settle(); // the Compare's data sets are in
        const std::uint8_t onPanel = rig.session->memory.systemArea[1] == 3 ? 4 : 3;
        // The byte is written straight into the device, so the session's image knows nothing of it
        // until Refresh reads it. The wait above comes first because data still on its way could
        // land on top of this write.
        rig.instrument->Device().With([&](VirtualD10& d) {
            const std::uint8_t reverb[] = {onPanel};
            d.Memory().Write(kSystemAreaStart + 1, reverb);
        });
        frame.Command(1003);
        QVERIFY(!frame.FindCommand(1005)->isChecked());
        QCOMPARE(rig.session->memory.systemArea[1], onPanel);
        // One refresh comes from Compare and one from the Refresh command.
        QCOMPARE(Probe(frame)->refreshes, 2);
    }

    // The instrument answers at once, so the click comes from a timer that
    // runs each time the progress box lets events through: once a message.
    void RefreshCancelledHalfWayKeepsTheUnreadAreasAndSaysWhich() {
        ShellRig rig({.probeEditors = true});
        QVERIFY(rig.StartUp());
        SynthMemory& memory = rig.session->memory;
        const std::uint8_t reverb = memory.systemArea[1] == 3 ? 4 : 3;
        const std::array<char, 11> oldName = memory.toneNames[kInternalToneNameFirst + 40];
        rig.instrument->Device().With([&](VirtualD10& d) {
            // Two areas are changed behind the program's back: the system area, which is read
            // before the cancel, and the name of tone 40, whose area is still being read when the
            // cancel comes. The first must arrive in the image and the second must not.
            d.Memory().Bytes(InstrumentArea::System)[1] = reverb;
            std::ranges::fill(d.Memory().Tone(kGroupI, 40).first(kToneNameLength), 'Z');
        });
        const QString stopAt("Reading tone memory 23 of 64");
        QStringList seen;
        QTimer clicker;
        QObject::connect(&clicker, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
            // The timer may fire several times while one label is shown, so a label is recorded
            // only when it differs from the last. After the cancel nothing more is recorded and
            // the button is not clicked again.
            if (box && !box->wasCanceled() && (seen.isEmpty() || seen.back() != box->labelText())) {
                seen.append(box->labelText());
                if (box->labelText() == stopAt) {
                    QTest::mouseClick(box->findChild<QPushButton*>(), Qt::LeftButton);
                }
            }
        });
        clicker.start(0);
        // The answer is queued before the command because the message about the stopped reading
        // appears while Command() is still running.
        rig.prompter.Answer(PromptButton::Ok);
        rig.Frame().Command(CommandId::kRefresh);
        clicker.stop();

        QVERIFY(seen.contains("Reading system area"));
        // The label that triggered the click must also be the last one seen, so no further message
        // was announced after the cancel. The check above guarantees that the list is not empty.
        QCOMPARE(seen.back(), stopAt);
        QCOMPARE(rig.prompter.Prompts().size(), std::size_t{1});
        QCOMPARE(rig.prompter.Prompts()[0].text,
                 std::string("Reading stopped. Not read, still as before: tone memory names, "
                             "tone temporary areas"));
        QCOMPARE(memory.systemArea[1], reverb);
        // The names are kept as a whole when their area was not read to the end.
        QCOMPARE(memory.toneNames[kInternalToneNameFirst + 40], oldName);
        QVERIFY(QApplication::activeModalWidget() == nullptr);
    }

    // Real boxes: the front panel must take the click while the box waits.
    void WrongModeBoxWaitsWhileTheUserSwitchesTheInstrument() {
        ShellRig rig(
            {.mode = SynthMode::Performance, .scriptedBoxes = false, .probeEditors = true});
        QVERIFY(rig.StartUp());
        MainFrame& frame = rig.Frame();
        QString caption;
        QString text;
        bool switchedWhileOpen = false;
        // The callback runs while the command is waiting on the box. It only stores what it sees,
        // because a failed QVERIFY inside a lambda would leave the lambda and not the test.
        WhenShown<QMessageBox>([&](QMessageBox* box) {
            caption = box->windowTitle();
            text = box->text();
            QTest::mouseClick(PanelButton(rig.app->Panel(), "MULTI TIMBRAL"), Qt::LeftButton);
            // The mode is read before Ok is clicked, which proves that the panel took the click
            // while the box was still open.
            switchedWhileOpen = rig.InstrumentMode() == SynthMode::MultiTimbral;
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        });
        frame.Command(2000);
        QCOMPARE(caption, QString("WRONG SYNTHESIZER MODE"));
        QCOMPARE(text, QString("Set Synth to Multi-Timbral Mode"));
        QVERIFY(switchedWhileOpen);
        QCOMPARE(frame.Kind(), EditorKind::System);
        QCOMPARE(frame.windowTitle(), QString("Varnock - System"));
        // The Tone menu has to grow from the two entries of Performance mode to eight once the
        // mode has changed.
        QCOMPARE(MenuItems(frame, "&Tone").size(), std::size_t{8});
        QVERIFY(frame.FindCommand(6200)->isEnabled());
        QVERIFY(frame.FindCommand(9001) == nullptr);
    }

    // Without a mouse the panel's buttons must take the keys: the box asks for
    // a switch that only the panel can make.
    void WrongModeBoxLetsTheKeyboardSwitchTheInstrument() {
        ShellRig rig(
            {.mode = SynthMode::Performance, .scriptedBoxes = false, .probeEditors = true});
        QVERIFY(rig.StartUp());
        MainFrame& frame = rig.Frame();
        QString reached;
        WhenShown<QMessageBox>([&](QMessageBox* box) {
            VirtualFrontPanel* panel = rig.app->Panel();
            panel->activateWindow();
            QApplication::setActiveWindow(panel);
            // The two mode buttons are one group, like radio buttons: Tab reaches
            // the lit one and the arrows the other.
            for (int key = 0; key < 4 && rig.InstrumentMode() != SynthMode::MultiTimbral; ++key) {
                // With no panel button focused at first, Tab reaches PERFORMANCE, Right moves to
                // MULTI TIMBRAL and Space presses it. That is three keys, and the limit of four
                // keeps a broken focus order from looping for ever.
                auto* focused = qobject_cast<QPushButton*>(QApplication::focusWidget());
                const QString text =
                    focused && panel->isAncestorOf(focused) ? focused->text().remove('&') : "";
                // The trail of focused buttons becomes the failure message below; an empty entry
                // means that the focus was not on a button of the panel.
                reached += text + ';';
                if (text == "MULTI TIMBRAL") {
                    QTest::keyClick(focused, Qt::Key_Space);
                } else {
                    QTest::keyClick(focused ? static_cast<QWidget*>(focused) : panel,
                                    text == "PERFORMANCE" ? Qt::Key_Right : Qt::Key_Tab);
                }
            }
            // Cancel when the keys did not reach the switch: the box would ask again.
            const bool switched = rig.InstrumentMode() == SynthMode::MultiTimbral;
            box->button(switched ? QMessageBox::Ok : QMessageBox::Cancel)->click();
        });
        frame.Command(2000);
        QVERIFY2(rig.InstrumentMode() == SynthMode::MultiTimbral, qPrintable(reached));
        QCOMPARE(frame.Kind(), EditorKind::System);
    }

    void WrongModeCancelledKeepsTheEditor() {
        ShellRig rig({.mode = SynthMode::Performance, .probeEditors = true});
        QVERIFY(rig.StartUp());
        MainFrame& frame = rig.Frame();
        EditorWindow* patch = frame.Editor();
        rig.prompter.Answer(PromptButton::Cancel);
        // Like 2000, this command needs Multi-Timbral mode and so brings up the same box.
        frame.Command(3003);
        QCOMPARE(rig.prompter.Prompts().size(), std::size_t{1});
        QCOMPARE(rig.prompter.Prompts()[0].caption, std::string("WRONG SYNTHESIZER MODE"));
        QCOMPARE(rig.prompter.Prompts()[0].text, std::string("Set Synth to Multi-Timbral Mode"));
        QCOMPARE(frame.Kind(), EditorKind::Patch);
        // The same pointer, not just the same kind: cancelling must not rebuild the editor.
        QCOMPARE(frame.Editor(), patch);
        QCOMPARE(MenuItems(frame, "&Tone").size(), std::size_t{2});
        // The mode test uses this byte on the instrument and has to restore it even when the user
        // cancels.
        QCOMPARE(rig.InstrumentByte(kTimbreTempStart), rig.session->memory.partTimbres[0].bytes[0]);
    }

    void PatchDoesNothingWithoutPatchArea() {
        ShellRig rig({.patchAreaPresent = false, .probeEditors = true});
        QVERIFY(rig.StartUp());
        MainFrame& frame = rig.Frame();
        EditorWindow* system = frame.Editor();
        frame.Command(5000);
        // Without a patch area the command is dropped silently. Unlike a wrong mode, it neither
        // asks anything nor replaces the editor.
        QCOMPARE(frame.Editor(), system);
        QVERIFY(rig.prompter.Prompts().empty());
    }

    void EditorsOwnCommandsGoToTheEditor() {
        ShellRig rig({.mode = SynthMode::Performance, .probeEditors = true});
        QVERIFY(rig.StartUp());
        MainFrame& frame = rig.Frame();
        // The Tone edit window's Design menu once ended at Mutate Options.
        const std::vector<int> ids{9001, 10108, 8100, 8203, 8300, 8400, 8401, 8402, 8403};
        for (int id : ids) {
            frame.Command(id);
        }
        // Comparing whole lists checks that each id arrives once, in order, with nothing else
        // between. 10108 gets through although the Patch editor has no such store item, so the
        // routing does not depend on what the menu holds.
        QCOMPARE(Probe(frame)->commands, ids);
    }

    void KeyboardCommandHidesAndShowsTheStrip() {
        ShellRig rig({.probeEditors = true});
        QVERIFY(rig.StartUp());
        MainFrame& frame = rig.Frame();
        const QRect editorArea = frame.Editor()->geometry();
        QVERIFY(frame.Keyboard()->isVisible());
        // QRect::bottom() is top plus height minus 1, so the row directly below is bottom() + 1.
        // An editor at top 0 with height 400 has bottom 399, and the strip starts at 400.
        QCOMPARE(frame.Keyboard()->geometry().top(), editorArea.bottom() + 1);
        frame.Command(6001);
        QVERIFY(!frame.Keyboard()->isVisible());
        QVERIFY(!rig.session->state.keyboardEnabled.IsOn());
        QVERIFY(!frame.FindCommand(6001)->isChecked());
        // Hiding the strip does not let the editor grow into the free space.
        QCOMPARE(frame.Editor()->geometry(), editorArea);
        frame.Command(6001);
        QVERIFY(frame.Keyboard()->isVisible());
        QVERIFY(rig.session->state.keyboardEnabled.IsOn());
        QVERIFY(frame.FindCommand(6001)->isChecked());
    }

    void SizeChangeKeepsTheKeyboardAlongTheBottom() {
        ShellRig rig({.probeEditors = true});
        QVERIFY(rig.StartUp());
        MainFrame& frame = rig.Frame();
        const int keyboardHeight = frame.Keyboard()->height();
        QVERIFY(keyboardHeight > 0);
        frame.resize(frame.width() + 120, frame.height() + 80);
        QWidget* client = frame.centralWidget();
        // The new layout may arrive only with later events, so the comparison is retried. With a
        // client area of 600 by 500 and a strip of 80, the keyboard must be at (0, 420) with size
        // 600 by 80, and the editor gets the upper 420 rows.
        QTRY_COMPARE(frame.Keyboard()->geometry(),
                     QRect(0, client->height() - keyboardHeight, client->width(), keyboardHeight));
        QCOMPARE(frame.Editor()->geometry(),
                 QRect(0, 0, client->width(), client->height() - keyboardHeight));
    }

    void HelpShowsTheTopicInForceAndTheIndex() {
        ShellRig rig({.mode = SynthMode::Performance});
        HelpWindow help;
        // The state holds a plain pointer to this local window, so the window must outlive the
        // commands that use it.
        rig.session->state.help = &help;
        rig.session->state.helpFilePath = kHelpFile.toStdString();
        QVERIFY(rig.StartUp());
        MainFrame& frame = rig.Frame();
        // The topic is set by hand after the start, so the Help command has to read the context at
        // the moment it is called.
        rig.session->state.helpContext = 576;
        frame.Command(241);
        QVERIFY(help.isVisible());
        QCOMPARE(help.CurrentTopic(), QString("576"));
        QVERIFY(help.CurrentText().startsWith("Patch window"));
        frame.Command(242);
        QCOMPARE(help.CurrentTopic(), QString("index"));

        QString setupTopic;
        WhenShown<SetupDialog>([&](SetupDialog* setup) {
            // The dialog's buttons are found by object name, which is a number. The Help button
            // has the same number as the Help command, and clicking "2" closes the dialog so that
            // Command(6002) can return.
            QTest::mouseClick(setup->findChild<QPushButton*>("241"), Qt::LeftButton);
            setupTopic = help.CurrentTopic();
            QTest::mouseClick(setup->findChild<QPushButton*>("2"), Qt::LeftButton);
        });
        frame.Command(6002);
        QCOMPARE(setupTopic, QString("272"));
        // Setup shows its own topic, 272, while it is open, and the editor's context must be back
        // in force afterwards.
        QCOMPARE(rig.session->state.helpContext, 576u);
    }

    void AboutNamesProgramPlatformAndToolkit() {
        ShellRig rig;
        QVERIFY(rig.StartUp());
        QString title;
        QStringList lines;
        WhenShown<AboutDialog>([&](AboutDialog* about) {
            title = about->windowTitle();
            for (QLabel* label : about->findChildren<QLabel*>()) {
                // The search takes in labels at every depth of the dialog, and those without text
                // are skipped. The checks use contains(), so the order of the labels does not
                // matter.
                if (!label->text().isEmpty()) {
                    lines << label->text();
                }
            }
            QTest::mouseClick(about->findChild<QPushButton*>("1"), Qt::LeftButton);
        });
        rig.Frame().Command(7001);
        QCOMPARE(title, QString("About Varnock"));
        QVERIFY(lines.contains("VARNOCK FOR LINUX"));
        QVERIFY(lines.contains("version 1.0"));
        // qVersion() reports the Qt library loaded at run time, so the expected text follows the
        // installed toolkit.
        QVERIFY(lines.contains(QString("Using Qt Version ") + qVersion()));
        QVERIFY(lines.contains("Licence: GPL-3.0-or-later"));
    }

    void ExitClosesTheFrame() {
        ShellRig rig;
        QVERIFY(rig.StartUp());
        rig.Frame().Command(1004);
        // Exit closes the window but the rig still holds the frame object, so it can be asked
        // afterwards.
        QVERIFY(!rig.Frame().isVisible());
    }
};

// This supplies main() with the application object that widgets need. The class is defined in a
// .cpp file, so its generated moc code has to be included below or the program would not link.
QTEST_MAIN(MainFrameTest)
#include "MainFrameTest.moc"
