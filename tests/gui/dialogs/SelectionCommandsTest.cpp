/*
 * Sends selection commands to the main frame of a started shell and checks which dialog opens, for
 * which part and under which parent widget. Each check goes through a helper that arms a callback
 * for the dialog, issues the command and hands back plain values copied before the dialog is
 * rejected.
 */
#include <QTest>

#include "gui/app/MainFrame.h"
#include "gui/dialogs/SelectTimbreDialog.h"
#include "gui/dialogs/SelectToneDialog.h"
#include "tests/support/gui/ShellRig.h"

using namespace varnock;
using namespace varnock::testsupport;

namespace {

struct Opened {
    QString kind;
    int part = -1;
    bool parentIsEditor = false;
};

// Runs command in the frame and notes which selection dialog it showed.
Opened Run(MainFrame& frame, int command) {
    // If no dialog shows, the defaults remain (empty kind, part -1), which match no expected value
    // here.
    Opened opened;
    WhenShown<SelectDialog>([&](SelectDialog* dialog) {
        opened = {dialog->objectName(), dialog->CurrentPart(),
                  dialog->parentWidget() == frame.Editor()};
        dialog->reject();
    });
    frame.Command(command);
    return opened;
}

} // namespace

class SelectionCommandsTest : public QObject {
    Q_OBJECT

  private slots:
    void MultiTimbralCommandsOpenThePartsDialogs() {
        ShellRig rig;
        QVERIFY(rig.StartUp());
        const std::uint32_t editorTopic = rig.session->state.helpContext;
        // The last digit is the zero-based part: 6203 gives 3 and, below, 6107 gives 7.
        const Opened timbre = Run(rig.Frame(), 6203);
        QCOMPARE(timbre.kind, QString("D_SELTIMBRE"));
        QCOMPARE(timbre.part, 3);
        QVERIFY(timbre.parentIsEditor);
        const Opened tone = Run(rig.Frame(), 6107);
        QCOMPARE(tone.kind, QString("D_SELTONE"));
        QCOMPARE(tone.part, 7);
        QVERIFY(tone.parentIsEditor);
        // Closing both dialogs must leave the editor's help topic as it was.
        QCOMPARE(rig.session->state.helpContext, editorTopic);
    }

    void FromTheToneEditWindowTheSelectionsAreForItsTone() {
        ShellRig rig;
        QVERIFY(rig.StartUp());
        rig.Frame().Command(4005);
        QTest::qWait(0);
        // The open window's part 5 wins over the command's own digit, 0 here and 1 in 6201.
        const Opened tone = Run(rig.Frame(), 6100);
        QCOMPARE(tone.kind, QString("D_SELTONE"));
        QCOMPARE(tone.part, 5);
        QCOMPARE(Run(rig.Frame(), 6201).part, 5);
    }

    void PerformanceToneCommandsOpenThePatchsToneDialog() {
        ShellRig rig({.mode = SynthMode::Performance});
        QVERIFY(rig.StartUp());
        const Opened lower = Run(rig.Frame(), 6101);
        QCOMPARE(lower.kind, QString("D_SELPATCHTONE"));
        QCOMPARE(lower.part, 1);
        QVERIFY(lower.parentIsEditor);
    }
};

QTEST_MAIN(SelectionCommandsTest)
#include "SelectionCommandsTest.moc"
