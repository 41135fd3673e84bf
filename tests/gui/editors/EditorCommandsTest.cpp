/*
 * Opens editors through the frame's command numbers and through a tone button's menu, and checks
 * which window the frame holds afterwards. The frame keeps one current editor, so the tests ask
 * for it again after a command and cast it to the expected type; a null cast means the wrong
 * window came up.
 */
#include <QMenu>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>

#include "gui/app/MainFrame.h"
#include "gui/controls/ToneButton.h"
#include "gui/editors/PatchWindow.h"
#include "gui/editors/SystemWindow.h"
#include "gui/editors/TimbreWindow.h"
#include "tests/support/gui/ShellRig.h"

using namespace varnock;
using namespace varnock::testsupport;

class EditorCommandsTest : public QObject {
    Q_OBJECT

  private slots:
    void MenuCommandsOpenTheEditorsOnTheInstrument();
    void ToneButtonMenuCommandReplacesTheEditorThatHeldIt();
};

void EditorCommandsTest::MenuCommandsOpenTheEditorsOnTheInstrument() {
    ShellRig rig;
    QVERIFY(rig.StartUp());
    MainFrame& frame = rig.Frame();
    QVERIFY(dynamic_cast<SystemWindow*>(frame.Editor()));

    // The last digit is the part index, so 3005 shows part 5, whose radio button is 206.
    frame.Command(3005);
    QTest::qWait(0);
    auto* timbre = dynamic_cast<TimbreWindow*>(frame.Editor());
    QVERIFY(timbre);
    QCOMPARE(timbre->CurrentPart(), 5);
    QVERIFY(timbre->findChild<QRadioButton*>("206")->isChecked());
    QVERIFY(timbre->isVisible());

    frame.Command(2000);
    QVERIFY(dynamic_cast<SystemWindow*>(frame.Editor()));

    rig.SetInstrumentMode(SynthMode::Performance);
    frame.Command(5000);
    auto* patch = dynamic_cast<PatchWindow*>(frame.Editor());
    QVERIFY(patch);
    // The window edits what it shows, live: a line step reaches the instrument at once.
    auto* volume = patch->findChild<QScrollBar*>("203");
    volume->triggerAction(QAbstractSlider::SliderToMinimum);
    // Offset 0x14 in the address is byte 20 of the temporary patch, so both copies are checked for
    // the same value.
    QCOMPARE(rig.InstrumentByte(0x030414), std::uint8_t(0));
    QCOMPARE(rig.session->memory.patchTemp[20], std::uint8_t(0));
    QVERIFY(rig.prompter.Prompts().empty());
}

void EditorCommandsTest::ToneButtonMenuCommandReplacesTheEditorThatHeldIt() {
    ShellRig rig;
    QVERIFY(rig.StartUp());
    MainFrame& frame = rig.Frame();
    QTest::qWait(0);
    auto* button = frame.Editor()->findChild<ToneButton*>("805");
    QVERIFY(button);
    // Turns null when the button is destroyed, which a plain pointer couldn't show.
    QPointer<ToneButton> watched(button);

    // Armed first, because the menu opens during the right click below.
    WhenShown<QMenu>([](QMenu* menu) { QTest::keyClick(menu, Qt::Key_D); }); // "E&dit Timbre"
    QTest::mouseClick(button, Qt::RightButton);
    QTest::qWait(0);

    auto* timbre = dynamic_cast<TimbreWindow*>(frame.Editor());
    QVERIFY(timbre);
    QCOMPARE(timbre->CurrentPart(), 4);
    QCOMPARE(frame.windowTitle(), QString("Varnock - Timbre"));
    QVERIFY(watched.isNull());
}

QTEST_MAIN(EditorCommandsTest)
#include "EditorCommandsTest.moc"
