#include <QAction>
#include <QCheckBox>
#include <QListWidget>
#include <QMenuBar>
#include <QSlider>
#include <QTest>

#include "core/instrument/VirtualD10.h"
#include "gui/app/MainFrame.h"
#include "gui/kit/CommandIds.h"
#include "gui/kit/EditorWindow.h"
#include "gui/kit/ParamSlider.h"
#include "gui/toneedit/MorphDialog.h"
#include "tests/support/gui/ShellRig.h"

using namespace varnock;
using namespace varnock::testsupport;

namespace {

constexpr int kArea = 2;

ToneRecord InstrumentTone(ShellRig& rig) {
    ToneRecord tone{};
    for (int i = 0; i < kToneRecordSize; ++i) {
        tone[static_cast<std::size_t>(i)] = rig.InstrumentByte(
            OffsetAddress(ToneTempAddress(kArea, 0), static_cast<std::uint32_t>(i)));
    }
    return tone;
}

constexpr int kPartOneToneLine = 0;
constexpr int kPresetLine = 7 + 5; // a06, after the other parts' tones

// Runs Morph from the Tone edit window of part 3 with the tone of line as B,
// moving the fader in steps, and ends the dialog with OK or Cancel.
void MorphAndEnd(MainFrame& frame, int line, bool ok) {
    frame.Command(CommandId::kToneEdit + kArea);
    WhenShown<MorphDialog>([line, ok](MorphDialog* dialog) {
        dialog->findChild<QCheckBox*>("lockName")->setChecked(false);
        dialog->findChild<QListWidget*>("morphSource")->setCurrentRow(line);
        auto* fader = dialog->findChild<QSlider*>("morphFader");
        fader->setFocus();
        for (int step = 0; step < 6; ++step) {
            QTest::keyClick(fader, Qt::Key_PageUp);
        }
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
        frame.Command(CommandId::kRedo);
        QCOMPARE(rig.session->memory.toneTemps[kArea], blend);
        QCOMPARE(InstrumentTone(rig), blend);
    }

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
