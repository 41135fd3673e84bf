#include <QAction>
#include <QDialog>
#include <QMenuBar>
#include <QTest>

#include "core/instrument/VirtualD10.h"
#include "core/midi/RequestData.h"
#include "core/synth/MemoryMap.h"
#include "gui/app/MainFrame.h"
#include "gui/kit/CommandIds.h"
#include "gui/kit/EditorWindow.h"
#include "gui/kit/ParamSlider.h"
#include "tests/support/gui/ShellRig.h"

using namespace varnock;
using namespace varnock::testsupport;

class HistoryFrameTest : public QObject {
    Q_OBJECT

  private slots:
    void TheEditMenuHoldsUndoRedoAndHistory() {
        ShellRig rig;
        QVERIFY(rig.StartUp());
        const MainFrame& frame = rig.Frame();
        QAction* undo = frame.FindCommand(CommandId::kUndo);
        QAction* redo = frame.FindCommand(CommandId::kRedo);
        QVERIFY(undo && redo && frame.FindCommand(CommandId::kHistory));
        QCOMPARE(undo->text(), QString("Undo\tCtrl+Z"));
        QVERIFY(!undo->isEnabled());
        QCOMPARE(redo->text(), QString("Redo\tCtrl+Shift+Z"));
        QCOMPARE(undo->shortcut(), QKeySequence("Ctrl+Z"));
        QCOMPARE(redo->shortcuts(),
                 (QList<QKeySequence>{QKeySequence("Ctrl+Shift+Z"), QKeySequence("Ctrl+Y")}));
        QCOMPARE(frame.FindCommand(CommandId::kHistory)->text(), QString("History..."));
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
        const int key = before < 2 ? Qt::Key_Right : Qt::Key_Left;
        QTest::keyClick(slider, static_cast<Qt::Key>(key));
        QTest::keyClick(slider, static_cast<Qt::Key>(key));
        QTest::qWait(20);
        QVERIFY(*slider->Byte() != before);
        QCOMPARE(rig.session->history.Steps().size(), std::size_t{1});
        QVERIFY(frame.FindCommand(CommandId::kUndo)->isEnabled());
        QVERIFY(frame.FindCommand(CommandId::kUndo)->text().startsWith("Undo "));

        frame.Command(CommandId::kUndo);
        QCOMPARE(*slider->Byte(), before);
        QCOMPARE(rig.InstrumentByte(slider->Address()), before);
        QVERIFY(frame.FindCommand(CommandId::kRedo)->isEnabled());
        frame.Command(CommandId::kRedo);
        QVERIFY(*slider->Byte() != before);
        QCOMPARE(rig.InstrumentByte(slider->Address()), *slider->Byte());
    }

    void ARefreshThatFindsChangesIsAStep() {
        ShellRig rig;
        QVERIFY(rig.StartUp());
        MainFrame& frame = rig.Frame();
        frame.Command(CommandId::kRefresh);
        QCOMPARE(rig.session->history.Steps().size(), std::size_t{0});
        const std::uint8_t old = rig.session->memory.systemArea[2];
        const std::uint8_t changed = static_cast<std::uint8_t>(old ^ 1);
        rig.instrument->Device().With(
            [&](VirtualD10& d) { d.Memory().Write(kSystemAreaStart + 2, std::span(&changed, 1)); });
        frame.Command(CommandId::kRefresh);
        QCOMPARE(rig.session->history.Steps().size(), std::size_t{1});
        QCOMPARE(rig.session->history.Steps()[0].label,
                 std::string("Changes read from the instrument"));
        frame.Command(CommandId::kUndo);
        QCOMPARE(rig.session->memory.systemArea[2], old);
        QCOMPARE(rig.InstrumentByte(kSystemAreaStart + 2), old);
    }

    // Undo from within a transfer's dialog is refused with a box and the
    // step stays for later; nothing waits to be undone once it has ended.
    void UndoIsRefusedWhileATransferRuns() {
        ShellRig rig;
        QVERIFY(rig.StartUp());
        MainFrame& frame = rig.Frame();
        History& history = rig.session->history;
        const int transfers[] = {CommandId::kOpenLibrary, CommandId::kSaveLibrary,
                                 CommandId::kRefresh, CommandId::kSaveTone + 2,
                                 CommandId::kSaveTimbre + 1};
        for (const int command : transfers) {
            std::uint8_t& byte = rig.session->memory.systemArea[2];
            byte ^= 1;
            SendByte(rig.session->link, kSystemAreaStart + 2, byte);
            QVERIFY(history.Commit("Edit"));
            const std::size_t position = history.Position();
            rig.prompter.ClearPrompts();
            rig.prompter.Answer(PromptButton::Ok);
            std::size_t during = 0;
            const auto undoDuring = [&](QWidget* window) {
                frame.Command(CommandId::kUndo);
                during = history.Position();
                if (auto* dialog = qobject_cast<QDialog*>(window)) {
                    dialog->reject();
                }
            };
            if (command == CommandId::kRefresh) {
                // The read is the transfer: undo arrives while it runs.
                rig.recorder->onLongSent = [&](const Bytes&) {
                    if (during == 0) {
                        undoDuring(nullptr);
                    }
                };
            } else {
                WhenShown<QDialog>(undoDuring);
            }
            frame.Command(command);
            rig.recorder->onLongSent = nullptr;
            QCOMPARE(during, position);
            QCOMPARE(history.Position(), position);
            QCOMPARE(rig.prompter.Prompts().size(), std::size_t{1});
            QCOMPARE(rig.prompter.Prompts()[0].text, std::string(MainFrame::kTransferRunningText));
            frame.Command(CommandId::kUndo);
            QCOMPARE(history.Position(), position - 1);
        }
    }
};

QTEST_MAIN(HistoryFrameTest)
#include "HistoryFrameTest.moc"
