/*
 * Checks that the frame, dialogs, message boxes and front panel suit a small screen, with the
 * program scaled to 200 %. Most tests start a ShellRig, shrink or open a window and compare its
 * geometry, flags or scroll position with what the screen allows; others follow the front panel as
 * it is closed, reopened, switched to performance mode and lit by a note. Layout and scrolling may
 * settle only after the event loop has run, hence the polling checks. The scale has to be set
 * before the application object exists, which is why main is written out here.
 */
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QLabel>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

#include "core/library/SaveChoices.h"
#include "core/tone/ToneLocks.h"
#include "gui/app/AboutDialog.h"
#include "gui/app/HistoryDialog.h"
#include "gui/app/MainFrame.h"
#include "gui/app/SetupDialog.h"
#include "gui/app/StartupDialog.h"
#include "gui/app/VirtualFrontPanel.h"
#include "gui/dialogs/SaveToneDialog.h"
#include "gui/keyboard/KeyboardWindow.h"
#include "gui/keyboard/PianoKey.h"
#include "gui/library/OpenLibraryDialog.h"
#include "gui/library/SaveLibraryDialog.h"
#include "gui/state/CommandIds.h"
#include "gui/toneedit/BlendDialog.h"
#include "gui/toneedit/HillClimberDialog.h"
#include "gui/toneedit/MorphDialog.h"
#include "gui/toneedit/MutateOptionsDialog.h"
#include "gui/toneedit/ParameterSetsDialog.h"
#include "gui/widgets/DialogUnits.h"
#include "gui/widgets/ProgressBox.h"
#include "tests/support/gui/ShellRig.h"

using namespace varnock;
using namespace varnock::testsupport;

namespace {

// The focusable control of widget that lies lowest and furthest right.
QWidget* LastControl(QWidget* widget) {
    // Compares bottom edges and keeps the earlier child on a tie. Controls that take focus by
    // click alone are passed over. A control scrolled out of sight still counts as visible to the
    // widget, which is what the scrolling tests need. Gives null when nothing qualifies.
    QWidget* last = nullptr;
    for (QWidget* child : widget->findChildren<QWidget*>()) {
        if (child->focusPolicy() & Qt::TabFocus && child->isVisibleTo(widget) &&
            (!last || child->geometry().bottom() > last->geometry().bottom())) {
            last = child;
        }
    }
    return last;
}

// CustomizeWindowHint turns off the default title bar buttons, so that the remaining flags decide
// alone. Without it a window system may add minimise and maximise even though their flags are not
// set.
bool OffersOnlyTitleAndClose(const QWidget& dialog) {
    const Qt::WindowFlags flags = dialog.windowFlags();
    return flags.testFlag(Qt::CustomizeWindowHint) && flags.testFlag(Qt::WindowCloseButtonHint) &&
           !flags.testFlag(Qt::WindowMinimizeButtonHint) &&
           !flags.testFlag(Qt::WindowMaximizeButtonHint);
}

// Compares texts without the & that marks the shortcut letter. text() returns a copy, so the
// button keeps its own. Gives null when no button matches.
QPushButton* PanelButton(VirtualFrontPanel* panel, const char* text) {
    for (QPushButton* button : panel->findChildren<QPushButton*>()) {
        if (button->text().remove(QLatin1Char('&')) == text) {
            return button;
        }
    }
    return nullptr;
}

// Numbers that the frame's Command and FindCommand take; they have to stay equal to the ids the
// frame handles.
constexpr int kVirtualPanelCommand = 12002;
constexpr int kPatchCommand = 5000;
constexpr int kToneEditCommand = 4000;

} // namespace

class WindowFitTest : public QObject {
    Q_OBJECT

  private slots:
    void TheFrameStartsWithinTheScreen() {
        ShellRig rig;
        QVERIFY(rig.StartUp());
        // The available geometry leaves out panels and task bars, and frameGeometry below includes
        // the window's title bar and borders, so the whole window has to fit.
        const QRect screen = QApplication::primaryScreen()->availableGeometry();
        QVERIFY2(screen.contains(rig.Frame().frameGeometry()),
                 qPrintable(QStringLiteral("%1x%2 on %3x%4")
                                .arg(rig.Frame().frameGeometry().width())
                                .arg(rig.Frame().frameGeometry().height())
                                .arg(screen.width())
                                .arg(screen.height())));
    }

    // Smaller than its editor, the frame scrolls it, keeps the strip below it,
    // and a control that takes the focus comes into view.
    void ASmallFrameScrollsTheEditorAboveTheStrip() {
        ShellRig rig;
        QVERIFY(rig.StartUp());
        MainFrame& frame = rig.Frame();
        frame.activateWindow();
        // Keyboard focus goes to the active window, so the focus steps further down depend on this
        // wait.
        QVERIFY(QTest::qWaitForWindowActive(&frame));
        EditorWindow* editor = frame.Editor();
        // Turns the editor's design size from dialog units into pixels for its font. Half of that
        // in both directions makes the frame too small to show the editor whole.
        const QSize design = DialogUnits(editor).Size(425, 290);
        frame.resize(design.width() / 2, design.height() / 2);
        QWidget* client = frame.centralWidget();
        KeyboardWindow* strip = frame.Keyboard();
        // QRect::bottom is top + height - 1, so a strip that ends flush with a client area 200
        // pixels high has its bottom at 199.
        QTRY_COMPARE(strip->geometry().bottom(), client->height() - 1);
        QVERIFY(strip->isVisible());
        // The editor keeps its full size and is scrolled, not squeezed.
        QCOMPARE(editor->size(), design);

        // The part of the client area above the strip: its height is the strip's top, so the
        // strip's own rows are left out.
        const QRect editorView(0, 0, client->width(), strip->geometry().top());
        QWidget* control = LastControl(editor);
        QVERIFY(control);
        // Worked out afresh at each call, because scrolling moves the control within the client
        // area.
        const auto shownRect = [&] {
            return QRect(control->mapTo(client, QPoint(0, 0)), control->size());
        };
        // The control has to start out of view, or the check after setFocus would prove nothing.
        QVERIFY(!editorView.contains(shownRect()));
        control->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(editorView.contains(shownRect()));
    }

    // Wherever the focus lands in it, an editor opens at its top left corner.
    void AnEditorOpensAtItsTopLeft_data() {
        QTest::addColumn<int>("command");
        QTest::newRow("Tone edit") << kToneEditCommand;
        QTest::newRow("Patch") << kPatchCommand;
    }
    void AnEditorOpensAtItsTopLeft() {
        QFETCH(int, command);
        // The Patch editor needs the instrument in performance mode and would otherwise meet the
        // wrong-mode box, so the mode follows the command.
        ShellRig rig(
            {.mode = command == kPatchCommand ? SynthMode::Performance : SynthMode::MultiTimbral});
        QVERIFY(rig.StartUp());
        MainFrame& frame = rig.Frame();
        frame.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&frame));
        frame.resize(frame.size() / 3);
        auto* area = frame.centralWidget()->findChild<QScrollArea*>();
        // The scroll range is updated after the resize, and with a maximum of 0 the bar could not
        // be moved off its start.
        QTRY_VERIFY(area->verticalScrollBar()->maximum() > 0);
        // Left scrolled by the editor before.
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        area->horizontalScrollBar()->setValue(area->horizontalScrollBar()->maximum());
        frame.Command(command);
        // Fetched after the command, so that it is the editor the command opened.
        QWidget* editor = frame.Editor();
        QVERIFY(editor->hasFocus() || editor->isAncestorOf(QApplication::focusWidget()));
        // Leaves time for a late scroll towards the focused control, which would move the bars off
        // 0.
        QTest::qWait(50);
        QCOMPARE(area->verticalScrollBar()->value(), 0);
        QCOMPARE(area->horizontalScrollBar()->value(), 0);
        // Later the focus still brings its control into view.
        QWidget* control = LastControl(editor);
        control->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(area->verticalScrollBar()->value() > 0);
    }

    // Each dialog as the program makes it: its frame, not its contents.
    void DialogsOfferNoMinimiseOrMaximise() {
        ShellRig rig;
        QVERIFY(rig.StartUp());
        MainFrame* frame = &rig.Frame();
        Session& s = *rig.session;
        ToneLocks locks;
        // Functions instead of finished dialogs, so that a dialog is made when its turn comes and
        // destroyed right after its check. They capture by reference, so frame, s and locks have
        // to outlive the loop.
        const std::pair<const char*, std::function<std::unique_ptr<QWidget>()>> makers[] = {
            {"About", [&] { return std::make_unique<AboutDialog>(frame); }},
            {"History", [&] { return std::make_unique<HistoryDialog>(frame, s.history); }},
            {"Setup",
             [&] { return std::make_unique<SetupDialog>(frame, s.state, s.link, s.settings); }},
            {"Save Tone",
             [&] { return std::make_unique<SaveToneDialog>(frame, s.state, s.memory, s.link, 0); }},
            {"Morph", [&] { return std::make_unique<MorphDialog>(frame, s.link, s.memory, 0); }},
            {"Mutate options",
             [&] {
                 return std::make_unique<MutateOptionsDialog>(frame, locks, 10, BuiltInToneSets(),
                                                              0);
             }},
            {"Hill Climber",
             [&] {
                 return std::make_unique<HillClimberDialog>(frame, s.link, s.memory, s.state, 0, 1);
             }},
            {"Blend",
             [&] { return std::make_unique<BlendDialog>(frame, s.link, s.memory, s.state, 0); }},
            {"Parameter sets",
             [&] {
                 return std::make_unique<ParameterSetsDialog>(frame, s.link.prompter,
                                                              std::vector<NamedToneSet>{});
             }},
            {"Start-up", [] { return std::make_unique<StartupDialog>([](StartupDialog&) {}); }},
        };
        for (const auto& [name, make] : makers) {
            // The temporary dialog lives until the end of the full expression, long enough for its
            // flags to be read; it is not shown.
            QVERIFY2(OffersOnlyTitleAndClose(*make()), name);
        }
        // Checked apart from the table, because the window to look at is the one that Dialog()
        // gives.
        ProgressBox progress(frame);
        QVERIFY2(OffersOnlyTitleAndClose(progress.Dialog()), "Progress");
    }

    // The library dialogs' fixed layout fits a 1600-pixel-wide screen at
    // 200 %, window frame included.
    void TheLibraryDialogsFitALaptopScreen() {
        ShellRig rig;
        QVERIFY(rig.StartUp());
        Session& s = *rig.session;
        // Sizes are in scaled pixels: 1600 / 2 = 800, less 10 for the window frame, so a dialog
        // may be at most 790 wide.
        constexpr int kScreenWidth = 1600 / 2;
        constexpr int kFrameRoom = 10;
        OpenLibraryDialog open(&rig.Frame(), s.state, s.link, s.memory, nullptr);
        QVERIFY2(open.width() <= kScreenWidth - kFrameRoom,
                 qPrintable(QString::number(open.width())));
        SaveChoices choices;
        SaveLibraryDialog save(&rig.Frame(), s.state, s.link, choices, &s.memory);
        QVERIFY2(save.width() <= kScreenWidth - kFrameRoom,
                 qPrintable(QString::number(save.width())));
    }

    // The box is as wide as its caption in the title bar's font, with room
    // for the title bar's icon and button, however short its text.
    void MessageBoxesFitTheirCaption_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("text");
        QTest::newRow("wrong mode") << "WRONG SYNTHESIZER MODE"
                                    << "Set Synth to Multi-Timbral Mode";
        // Same caption with a much shorter text, so here the caption has to set the width.
        QTest::newRow("short text") << "WRONG SYNTHESIZER MODE"
                                    << "OK?";
    }

    void MessageBoxesFitTheirCaption() {
        QFETCH(QString, caption);
        QFETCH(QString, text);
        MessageBoxPrompter boxes;
        // Stays 0 if no box is seen, which fails the width check below.
        int width = 0;
        bool plainFrame = false;
        // Armed before Show, which waits for the box to be answered. The size is read here while
        // the box is still open.
        WhenShown<QMessageBox>([&](QMessageBox* box) {
            width = box->width();
            plainFrame = OffersOnlyTitleAndClose(*box);
            box->button(QMessageBox::Ok)->click();
        });
        boxes.Show({text.toStdString(), caption.toStdString(), PromptIcon::Exclamation,
                    PromptButtons::Ok, PromptButton::Ok, nullptr});
        const QFontMetrics title(QFontDatabase::systemFont(QFontDatabase::TitleFont));
        // Four font heights stand for the icon, the button and some space. With a caption 240 wide
        // and a font 15 high, the box has to be at least 300 wide.
        QVERIFY2(width >= title.horizontalAdvance(caption) + 4 * title.height(),
                 qPrintable(QString::number(width)));
        QVERIFY(plainFrame);
    }

    // Once closed, the panel comes back from the Tools menu, and with it the
    // way to answer the wrong-mode box.
    void TheClosedPanelReopensAndReachesPerformanceMode() {
        // Without scripted boxes the program shows real message boxes, which WhenShown can find
        // and answer.
        ShellRig rig({.scriptedBoxes = false, .probeEditors = true});
        QVERIFY(rig.StartUp());
        MainFrame& frame = rig.Frame();
        VirtualFrontPanel* panel = rig.app->Panel();
        panel->close();
        QAction* item = frame.FindCommand(kVirtualPanelCommand);
        QVERIFY(item && item->isEnabled());
        QCOMPARE(item->text(), QString("&Virtual D-10 Panel"));
        frame.Command(kVirtualPanelCommand);
        // The same panel object is shown again: closing it hid it and did not delete it.
        QVERIFY(panel->isVisible());
        bool silentSaid = false;
        for (const QLabel* label : panel->findChildren<QLabel*>()) {
            silentSaid = silentSaid || label->text() == "silent: connect a D-10 to hear it";
        }
        QVERIFY(silentSaid);

        // The mode is switched while the box is open, and OK then lets the waiting command go on.
        // That is why a single Command call ends with the Patch editor.
        WhenShown<QMessageBox>([&](QMessageBox* box) {
            QTest::mouseClick(PanelButton(panel, "PERFORMANCE"), Qt::LeftButton);
            box->button(QMessageBox::Ok)->click();
        });
        frame.Command(kPatchCommand);
        QCOMPARE(rig.InstrumentMode(), SynthMode::Performance);
        QCOMPARE(frame.Kind(), EditorKind::Patch);
    }

    void ThePanelsModeIsKeptForTheNextRun() {
        QByteArray ini;
        {
            // The file is read while the first program is still running, so the mode has to be
            // written when the button is pressed and not at the end of the run. The block ends the
            // first rig before the second starts.
            ShellRig first;
            QVERIFY(first.StartUp());
            QTest::mouseClick(PanelButton(first.app->Panel(), "PERFORMANCE"), Qt::LeftButton);
            QCOMPARE(first.InstrumentMode(), SynthMode::Performance);
            QFile file(first.dir.filePath("QUILLAN.INI"));
            QVERIFY(file.open(QIODevice::ReadOnly));
            ini = file.readAll();
        }
        ShellRig second({.ini = ini, .modeFromSettings = true});
        QVERIFY(second.StartUp());
        QCOMPARE(second.InstrumentMode(), SynthMode::Performance);
        // The panel's button has to agree with the mode that was restored, and the frame opens the
        // editor that fits it.
        QVERIFY(PanelButton(second.app->Panel(), "PERFORMANCE")->isChecked());
        QCOMPARE(second.Frame().Kind(), EditorKind::Patch);
    }

    // A note lights the panel's light; a single-shot timer turns it off, and
    // nothing of the panel ticks while nothing comes in.
    void ANoteFlashesTheLightWithoutAPeriodicTimer() {
        ShellRig rig;
        QVERIFY(rig.StartUp());
        VirtualFrontPanel* panel = rig.app->Panel();
        // Start-up may have lit the light already, so it has to go out first, or the check after
        // the key press could pass without a note.
        QTRY_VERIFY(!panel->ActivityLit());
        for (const QTimer* timer : panel->findChildren<QTimer*>()) {
            // A single-shot timer may be pending, but a repeating one must not be active.
            QVERIFY(timer->isSingleShot() || !timer->isActive());
        }
        QTest::mousePress(rig.Frame().Keyboard()->findChild<PianoKey*>("101"), Qt::LeftButton);
        QTRY_VERIFY(panel->ActivityLit());
        // The key is still held here: the light marks the message coming in, not the length of the
        // note. Releasing the key lights it again.
        QTRY_VERIFY(!panel->ActivityLit());
        QTest::mouseRelease(rig.Frame().Keyboard()->findChild<PianoKey*>("101"), Qt::LeftButton);
        QTRY_VERIFY(panel->ActivityLit());
    }
};

// At 200 %, where the frame outgrew the screen.
int main(int argc, char** argv) {
    // Qt reads the scale factor when the application object is made, so setting it later would
    // have no effect.
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    WindowFitTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "WindowFitTest.moc"
