/*
 * Runs the main frame against a simulated instrument and checks that edits, loads, refreshes and
 * dialogs end up as steps of the undo history. A change has two sides, the editor's image in
 * session->memory and the instrument's own bytes, and history.Commit turns what has changed in the
 * image into a labelled step. Tests that change bytes by hand therefore write the image, send the
 * byte and then commit, in that order. Handlers for dialogs are registered with WhenShown before
 * the command that opens the dialog, and the checks after the command count on the dialog having
 * ended by then.
 */
#include <cstring>
#include <functional>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSlider>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include "core/instrument/VirtualD10.h"
#include "core/midi/RequestData.h"
#include "core/synth/MemoryMap.h"
#include "core/synth/ToneRecord.h"
#include "gui/app/HistoryDialog.h"
#include "gui/app/MainFrame.h"
#include "gui/controls/NameEdit.h"
#include "gui/controls/ParamSlider.h"
#include "gui/state/CommandIds.h"
#include "gui/state/EditorWindow.h"
#include "gui/toneedit/MorphDialog.h"
#include "tests/support/gui/SelectionRig.h"
#include "tests/support/gui/ShellRig.h"

using namespace varnock;
using namespace varnock::testsupport;

namespace {

// Counts from zero, so 2 is part 3. It indexes toneTemps and partTimbres, and is added to
// kToneEdit to get the command for that part's window.
constexpr int kArea = 2;

// Reads the tone back byte by byte from the instrument's side, not from the editor's image.
// Comparing the result with toneTemps[kArea] therefore shows that both sides hold the same tone.
ToneRecord InstrumentTone(ShellRig& rig) {
    ToneRecord tone{};
    for (int i = 0; i < kToneRecordSize; ++i) {
        tone[static_cast<std::size_t>(i)] = rig.InstrumentByte(
            OffsetAddress(ToneTempAddress(kArea, 0), static_cast<std::uint32_t>(i)));
    }
    return tone;
}

// Rows of the Morph dialog's source list, counted from zero.
constexpr int kPartOneToneLine = 0;
// The first seven rows, 0 to 6, hold tones of the other parts, so the presets begin at row 7 and
// the sixth of them is row 7 + 5 = 12.
constexpr int kPresetLine = 7 + 5; // a06, after the other parts' tones

// Runs Morph from the Tone edit window of part 3 with the tone of line as B,
// moving the fader in steps, and ends the dialog with OK or Cancel.
void MorphAndEnd(MainFrame& frame, int line, bool ok) {
    frame.Command(CommandId::kToneEdit + kArea);
    // Registered before kMorph is issued, because the dialog is worked and closed from inside that
    // command. The row and the choice of OK or Cancel are captured by value.
    WhenShown<MorphDialog>([line, ok](MorphDialog* dialog) {
        dialog->findChild<QCheckBox*>("lockName")->setChecked(false);
        dialog->findChild<QListWidget*>("morphSource")->setCurrentRow(line);
        auto* fader = dialog->findChild<QSlider*>("morphFader");
        fader->setFocus();
        // Six separate key events, so the blend changes several times while the dialog is open.
        // The OK test still expects a single step in the history.
        for (int step = 0; step < 6; ++step) {
            QTest::keyClick(fader, Qt::Key_PageUp);
        }
        // Lets the event loop run, so that work queued by the fader is done before the dialog
        // ends.
        QTest::qWait(20);
        if (ok) {
            dialog->accept();
        } else {
            dialog->reject();
        }
    });
    frame.Command(CommandId::kMorph);
}

} // namespace

// Qt Test runs each private slot as a test of its own. Each one builds a new rig, so no history or
// instrument state is carried from one test to the next.
class HistoryFrameTest : public QObject {
    Q_OBJECT

  private slots:
    // The text of an action carries its key after a tab, so the comparisons cover the caption and
    // the key shown beside it. Nothing has been edited after the start, hence no step name in the
    // captions and a disabled Undo. Redo has two shortcuts, and the list comparison also fixes
    // their order, with the one shown in the menu first.
    void TheEditMenuHoldsUndoRedoAndHistory() {
        ShellRig rig;
        QVERIFY(rig.StartUp());
        const MainFrame& frame = rig.Frame();
        QAction* undo = frame.FindCommand(CommandId::kUndo);
        QAction* redo = frame.FindCommand(CommandId::kRedo);
        QVERIFY(undo && redo && frame.FindCommand(CommandId::kHistory));
        QCOMPARE(undo->text(), QString("&Undo\tCtrl+Z"));
        QVERIFY(!undo->isEnabled());
        QCOMPARE(redo->text(), QString("&Redo\tCtrl+Shift+Z"));
        QCOMPARE(undo->shortcut(), QKeySequence("Ctrl+Z"));
        QCOMPARE(redo->shortcuts(),
                 (QList<QKeySequence>{QKeySequence("Ctrl+Shift+Z"), QKeySequence("Ctrl+Y")}));
        QCOMPARE(frame.FindCommand(CommandId::kHistory)->text(), QString("&History..."));
        QCOMPARE(frame.FindCommand(CommandId::kMidiMonitor)->shortcut(), QKeySequence("Ctrl+M"));
        QCOMPARE(frame.FindCommand(CommandId::kCollection)->shortcut(), QKeySequence("Ctrl+L"));
    }

    // Key steps on one slider are one step; Undo puts image and instrument back.
    void KeyStepsOnASliderUndoAsOneStep() {
        ShellRig rig;
        QVERIFY(rig.StartUp());
        MainFrame& frame = rig.Frame();
        auto* slider = frame.Editor()->findChild<ParamSlider*>();
        QVERIFY(slider);
        const std::uint8_t before = *slider->Byte();
        slider->setFocus();
        // Picks the direction that leaves room for two steps: from 1, Right twice aims at 3, and
        // from 2, Left twice aims at 0. Going Left from 0 would change nothing, and the check for
        // a changed byte would fail.
        const int key = before < 2 ? Qt::Key_Right : Qt::Key_Left;
        QTest::keyClick(slider, static_cast<Qt::Key>(key));
        QTest::keyClick(slider, static_cast<Qt::Key>(key));
        // The step is not counted until the event loop has run, which gives the key gesture time
        // to end.
        QTest::qWait(20);
        QVERIFY(*slider->Byte() != before);
        QCOMPARE(rig.session->history.Steps().size(), std::size_t{1});
        QVERIFY(frame.FindCommand(CommandId::kUndo)->isEnabled());
        // The blank after the word matters: with an empty history the caption goes on with a tab,
        // now it goes on with the name of the step.
        QVERIFY(frame.FindCommand(CommandId::kUndo)->text().startsWith("&Undo "));

        frame.Command(CommandId::kUndo);
        QCOMPARE(*slider->Byte(), before);
        QCOMPARE(rig.InstrumentByte(slider->Address()), before);
        QVERIFY(frame.FindCommand(CommandId::kRedo)->isEnabled());
        frame.Command(CommandId::kRedo);
        QVERIFY(*slider->Byte() != before);
        // Redo has to reach the instrument as well, so its byte is compared with the image and not
        // with a fixed number.
        QCOMPARE(rig.InstrumentByte(slider->Address()), *slider->Byte());
    }

    // An undone load changes the instrument as much as the load did: the
    // status line says so, as it does for the load.
    void UndoAndRedoSayWhatTheyDid() {
        ShellRig rig;
        QVERIFY(rig.StartUp());
        MainFrame& frame = rig.Frame();
        std::uint8_t& reverb = rig.session->memory.systemArea[1];
        // Flipping the lowest bit gives a different value whatever was there, 0 to 1 or 1 to 0, so
        // Commit finds a change to record and returns true.
        reverb = static_cast<std::uint8_t>(reverb ^ 1);
        SendByte(rig.session->link, OffsetAddress(kSystemAreaStart, 1), reverb);
        QVERIFY(rig.session->history.Commit("Load WHOLE.SYX"));
        frame.Command(CommandId::kUndo);
        QCOMPARE(frame.statusBar()->currentMessage(), QString("Undone: Load WHOLE.SYX"));
        frame.Command(CommandId::kRedo);
        QCOMPARE(frame.statusBar()->currentMessage(), QString("Redone: Load WHOLE.SYX"));
    }

    // Covers both outcomes of a refresh. The first one reads back what the image already holds and
    // must leave the history empty, so the single step counted later can come only from the byte
    // changed in between.
    void ARefreshThatFindsChangesIsAStep() {
        ShellRig rig;
        QVERIFY(rig.StartUp());
        MainFrame& frame = rig.Frame();
        frame.Command(CommandId::kRefresh);
        QCOMPARE(rig.session->history.Steps().size(), std::size_t{0});
        const std::uint8_t old = rig.session->memory.systemArea[2];
        const std::uint8_t changed = static_cast<std::uint8_t>(old ^ 1);
        // Writes straight into the device's memory, so the image keeps the old value until the
        // refresh reads the new one.
        rig.instrument->Device().With(
            [&](VirtualD10& d) { d.Memory().Write(kSystemAreaStart + 2, std::span(&changed, 1)); });
        frame.Command(CommandId::kRefresh);
        QCOMPARE(rig.session->history.Steps().size(), std::size_t{1});
        QCOMPARE(rig.session->history.Steps()[0].label,
                 std::string("Changes read from the instrument"));
        frame.Command(CommandId::kUndo);
        QCOMPARE(rig.session->memory.systemArea[2], old);
        // Undoing such a step also sends the old value back, though the change was made on the
        // instrument's side.
        QCOMPARE(rig.InstrumentByte(kSystemAreaStart + 2), old);
    }

    // Undo from within a transfer's dialog is refused with a box and the
    // step stays for later; nothing waits to be undone once it has ended.
    void UndoIsRefusedWhileATransferRuns() {
        ShellRig rig;
        QVERIFY(rig.StartUp());
        MainFrame& frame = rig.Frame();
        History& history = rig.session->history;
        // Commands are plain integers, and an index added to a base command picks the one for a
        // given slot or part, as with kToneEdit + kArea.
        const int transfers[] = {CommandId::kOpenLibrary, CommandId::kSaveLibrary,
                                 CommandId::kRefresh, CommandId::kSaveTone + 2,
                                 CommandId::kSaveTimbre + 1};
        for (const int command : transfers) {
            // Every pass commits an edit of its own, so that there is something Undo could take
            // back. The Undo at the end of the pass removes it again, and the next pass starts
            // from the same state.
            std::uint8_t& byte = rig.session->memory.systemArea[2];
            byte ^= 1;
            SendByte(rig.session->link, kSystemAreaStart + 2, byte);
            QVERIFY(history.Commit("Edit"));
            const std::size_t position = history.Position();
            rig.prompter.ClearPrompts();
            // The answer is queued ahead, because the box that refuses the undo comes up in the
            // middle of the command.
            rig.prompter.Answer(PromptButton::Ok);
            // Stays 0 if the attempt is never made. The position is at least 1 after a commit, so
            // comparing the two shows that Undo was tried and that it moved nothing.
            std::size_t during = 0;
            const auto undoDuring = [&](QWidget* window) {
                frame.Command(CommandId::kUndo);
                during = history.Position();
                // Rejecting the dialog ends the transfer, so that the command can return. For the
                // refresh the window is null, the cast gives null and there is nothing to reject.
                if (auto* dialog = qobject_cast<QDialog*>(window)) {
                    dialog->reject();
                }
            };
            if (command == CommandId::kRefresh) {
                // The read is the transfer: undo arrives while it runs.
                rig.recorder->onLongSent = [&](const Bytes&) {
                    // A refresh may send several long messages. After the first attempt during
                    // holds the position, which is not 0, so later messages don't try again and
                    // just one prompt is recorded.
                    if (during == 0) {
                        undoDuring(nullptr);
                    }
                };
            } else {
                WhenShown<QDialog>(undoDuring);
            }
            frame.Command(command);
            // The handler refers to locals of this pass, so it has to go before they do.
            rig.recorder->onLongSent = nullptr;
            QCOMPARE(during, position);
            QCOMPARE(history.Position(), position);
            QCOMPARE(rig.prompter.Prompts().size(), std::size_t{1});
            QCOMPARE(rig.prompter.Prompts()[0].text, std::string(MainFrame::kTransferRunningText));
            // The same command goes through once the transfer has ended, which takes the position
            // back by one.
            frame.Command(CommandId::kUndo);
            QCOMPARE(history.Position(), position - 1);
        }
    }

    // The History window lists each step with its label, time and changes;
    // choosing a line goes back or forward to just after it, on the
    // instrument too.
    void TheHistoryWindowListsStepsAndGoesToTheChosenOne() {
        ShellRig rig;
        QVERIFY(rig.StartUp());
        MainFrame& frame = rig.Frame();
        History& history = rig.session->history;
        // Part and partial count from zero here, while the window shows them from one: 0 and 1
        // appear as "Tone temp 1" and "partial 2", and the byte after Time 1 appears as "Time 2".
        const SynthAddress address = PartialAddress(0, 1, kPartialTvaEnvTime1 + 1);
        std::uint8_t& time2 = Partial(rig.session->memory.toneTemps[0], 1)[kPartialTvaEnvTime1 + 1];
        // Makes one complete step: image, instrument, commit. A failed QVERIFY leaves just this
        // lambda, but the test is still marked as failed.
        const auto set = [&](std::uint8_t value, const char* label) {
            time2 = value;
            SendByte(rig.session->link, address, value);
            QVERIFY(history.Commit(label));
        };
        time2 = 45;
        SendByte(rig.session->link, address, 45);
        // Reset comes after 45 has been written, so that value belongs to the starting point and
        // the first step reads 45 to 60.
        history.Reset();
        set(60, "First");
        set(70, "Second");
        set(80, "Third");

        QStringList lines;
        // Opens the window, copies its lines and then chooses a row. The lines are cleared at each
        // opening, so they show the list as it was before the choice took effect.
        const auto choose = [&](int row) {
            WhenShown<HistoryDialog>([&lines, row](HistoryDialog* dialog) {
                lines.clear();
                for (int i = 0; i < dialog->Steps()->count(); ++i) {
                    lines << dialog->Steps()->item(i)->text();
                }
                dialog->Steps()->setCurrentRow(row);
                dialog->accept();
            });
            frame.Command(CommandId::kHistory);
        };
        choose(1);
        // "Start" and three steps make four lines. A row number is therefore also the position
        // after choosing it: row 1 leaves 60, row 3 leaves 80 and row 0 leaves 45.
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines[0], QString("Start"));
        // The time of day differs from run to run, so it is matched by its digits, while the label
        // and the change line must match exactly.
        const QRegularExpression first("^First  \\d\\d:\\d\\d:\\d\\d\n    Tone temp 1 AcouPiano1, "
                                       "partial 2, TVA-Env Time 2: 45 \u2192 60$");
        QVERIFY2(first.match(lines[1]).hasMatch(), qPrintable(lines[1]));
        QVERIFY(lines[3].startsWith("Third  "));
        QCOMPARE(history.Position(), std::size_t{1});
        QCOMPARE(time2, std::uint8_t{60});
        QCOMPARE(rig.InstrumentByte(address), std::uint8_t{60});

        // Goes forward over two steps at once, from 1 to 3, so the instrument must end with the
        // value of the last one.
        choose(3);
        QCOMPARE(history.Position(), std::size_t{3});
        QCOMPARE(rig.InstrumentByte(address), std::uint8_t{80});
        choose(0);
        QCOMPARE(rig.InstrumentByte(address), std::uint8_t{45});
        QCOMPARE(frame.FindCommand(CommandId::kRedo)->text(), QString("&Redo First\tCtrl+Shift+Z"));
    }

    // Typing a name is one step, ended by Enter or by leaving the field.
    void ANameEditIsOneStepOnEnterOrFocusOut() {
        ShellRig rig;
        QVERIFY(rig.StartUp());
        MainFrame& frame = rig.Frame();
        frame.Command(CommandId::kToneEdit);
        QTest::qWait(20);
        auto* name = frame.Editor()->findChild<NameEdit*>();
        QVERIFY(name);
        // A reference to the live list, so size() follows the history without being fetched again.
        const auto& steps = rig.session->history.Steps();
        const std::size_t before = steps.size();
        name->setFocus();
        // With the whole name selected, the first letter typed replaces it and the field ends up
        // as "AB".
        name->selectAll();
        QTest::qWait(20);
        QTest::keyClicks(name, "AB");
        QTest::qWait(20);
        // Typing alone must not add a step, however many letters have gone in.
        QCOMPARE(steps.size(), before);
        QTest::keyClick(name, Qt::Key_Return);
        QTest::qWait(20);
        QCOMPARE(steps.size(), before + 1);

        name->setFocus(); // Enter may have moved it on
        QTest::qWait(20);
        QTest::keyClicks(name, "C");
        // A click inside the field that is being edited does not end the edit, so the count stays
        // the same until the focus moves to the slider.
        QTest::mouseClick(name, Qt::LeftButton);
        QTest::qWait(20);
        QCOMPARE(steps.size(), before + 1);
        frame.Editor()->findChild<ParamSlider*>()->setFocus();
        QTest::qWait(20);
        QCOMPARE(steps.size(), before + 2);
        // Takes back the second edit alone: the "C" goes and the name entered before it returns.
        frame.Command(CommandId::kUndo);
        QCOMPARE(name->text(), QString("AB"));
    }

    // A choice from a combo box's list pops up in a window of its own; it is
    // a step at once, not with the next gesture.
    void AListChoiceIsAStepAtOnce() {
        ShellRig rig;
        QVERIFY(rig.StartUp());
        MainFrame& frame = rig.Frame(); // on the System window
        auto* combo = frame.Editor()->findChild<QComboBox*>();
        QVERIFY(combo);
        const std::size_t before = rig.session->history.Steps().size();
        combo->showPopup();
        QTest::qWait(20);
        QAbstractItemView* list = combo->view();
        // The next row, wrapping at the end: with three entries and row 2 chosen, (2 + 1) % 3
        // gives row 0. The list needs at least two entries for this to be a different row.
        const QModelIndex other =
            list->model()->index((combo->currentIndex() + 1) % combo->count(), 0);
        // Clicks the row in the pop-up itself instead of setting the index, so the choice takes
        // the same way through the pop-up's window as a user's click.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(other).center());
        QTest::qWait(20);
        QCOMPARE(combo->currentIndex(), other.row());
        QCOMPARE(rig.session->history.Steps().size(), before + 1);
    }

    // A dialog opened from an editor's control ends as one step when it
    // closes with OK, named after the dialog; undo takes it all back.
    void DialogsFromEditorControlsAreOneStepOnOk() {
        struct Case {
            const char* name;
            SynthMode mode;
            int editor; // the command that shows it
            int control;
            // Makes a choice in the open dialog and must also close it. The PCM wave and patch
            // cases press a button for that, while in the structure case the one click does both.
            std::function<void(QWidget& dialog)> choose;
            const char* label;
        };
        const auto clickById = [](QWidget& dialog, const char* id) {
            auto* widget = dialog.findChild<QWidget*>(id);
            QVERIFY2(widget, id);
            QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(2, 2));
        };
        const Case cases[] = {
            {"structure", SynthMode::MultiTimbral, CommandId::kToneEdit, 302,
             [&](QWidget& dialog) { clickById(dialog, "104"); }, "Structure for Partials 3 & 4"},
            {"PCM wave", SynthMode::MultiTimbral, CommandId::kToneEdit, 1101,
             [](QWidget& dialog) {
                 auto* list = dialog.findChild<QListWidget*>("101");
                 // Moves seven rows on and wraps at the end, so it stays a valid row wherever the
                 // list starts: in a list of 128, row 125 becomes 132 % 128 = 4.
                 list->setCurrentRow((list->currentRow() + 7) % list->count());
                 dialog.findChild<QPushButton*>("1")->click();
             },
             "Select PCM Wave"},
            {"patch", SynthMode::Performance, CommandId::kPatch, 1,
             [](QWidget& dialog) {
                 auto* list = dialog.findChild<QListWidget*>("101");
                 ClickLine(list, (list->currentRow() + 12) % list->count());
                 dialog.findChild<QPushButton*>("1")->click();
             },
             "Select Patch"},
        };
        for (const Case& c : cases) {
            ShellRig::Options options;
            options.mode = c.mode;
            ShellRig rig(options);
            QVERIFY(rig.StartUp());
            MainFrame& frame = rig.Frame();
            SynthMemory& memory = rig.session->memory;
            // Partial 1 a PCM partial, so its wave button opens the dialog.
            memory.toneTemps[0][kToneStructure12] = 2;
            SendByte(rig.session->link, ToneTempAddress(0, kToneStructure12), 2);
            frame.Command(c.editor);
            QTest::qWait(20);
            const std::size_t steps = rig.session->history.Steps().size();
            // A full copy, while memory refers to the live image. Comparing all bytes shows that
            // something changed on OK and that undo has put everything back, not just the byte the
            // dialog is about.
            const SynthMemory before = memory;

            // Later than the click's own gesture, as a user chooses.
            QTimer::singleShot(50, [&] {
                QWidget* modal = QApplication::activeModalWidget();
                QVERIFY2(modal, c.name);
                c.choose(*modal);
            });
            auto* control = frame.Editor()->findChild<QWidget*>(QString::number(c.control));
            QVERIFY2(control, c.name);
            // The timer needs 50 ms and the wait after the click gives 20, so the checks below
            // rely on the dialog holding up this stretch until the timer's choice has closed it.
            QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(2, 2));
            QTest::qWait(20);
            QVERIFY2(!QApplication::activeModalWidget(), c.name);

            const auto& history = rig.session->history.Steps();
            QVERIFY2(std::memcmp(&memory, &before, sizeof memory) != 0, c.name);
            QVERIFY2(history.size() == steps + 1, c.name);
            QCOMPARE(QString::fromStdString(history.back().label), QString(c.label));
            frame.Command(CommandId::kUndo);
            QVERIFY2(std::memcmp(&memory, &before, sizeof memory) == 0, c.name);
        }
    }

    // Follows a morph through OK, Undo and Redo, comparing image and instrument each time. The
    // part's timbre is copied beforehand because the morph may change the tone but not the timbre
    // that goes with it.
    void MorphOkKeepsTheBlendAsOneStep() {
        ShellRig rig;
        QVERIFY(rig.StartUp());
        MainFrame& frame = rig.Frame();
        const ToneRecord a = rig.session->memory.toneTemps[kArea];
        const PartTimbre timbre = rig.session->memory.partTimbres[kArea];
        MorphAndEnd(frame, kPresetLine, true);
        const ToneRecord blend = rig.session->memory.toneTemps[kArea];
        QVERIFY(blend != a);
        QCOMPARE(InstrumentTone(rig), blend);
        QCOMPARE(rig.session->history.Steps().size(), std::size_t{1});
        QCOMPARE(rig.session->history.Steps()[0].label, std::string("Morph"));
        QVERIFY(rig.session->memory.partTimbres[kArea].bytes == timbre.bytes);

        frame.Command(CommandId::kUndo);
        QCOMPARE(rig.session->memory.toneTemps[kArea], a);
        QCOMPARE(InstrumentTone(rig), a);
        // Redo must bring back exactly the blend that was kept, on both sides.
        frame.Command(CommandId::kRedo);
        QCOMPARE(rig.session->memory.toneTemps[kArea], blend);
        QCOMPARE(InstrumentTone(rig), blend);
    }

    // Moves the fader as the OK test does, so there are changes to give up. The instrument is
    // compared as well as the image: whatever was sent while the dialog was open must have been
    // taken back, and Undo must have nothing to offer.
    void MorphCancelLeavesNoStep() {
        ShellRig rig;
        QVERIFY(rig.StartUp());
        MainFrame& frame = rig.Frame();
        const ToneRecord a = rig.session->memory.toneTemps[kArea];
        MorphAndEnd(frame, kPartOneToneLine, false);
        QCOMPARE(rig.session->memory.toneTemps[kArea], a);
        QCOMPARE(InstrumentTone(rig), a);
        QCOMPARE(rig.session->history.Steps().size(), std::size_t{0});
        QVERIFY(!frame.FindCommand(CommandId::kUndo)->isEnabled());
    }
};

QTEST_MAIN(HistoryFrameTest)
#include "HistoryFrameTest.moc"
