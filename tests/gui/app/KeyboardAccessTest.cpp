/*
 * Checks that the editors and dialogs can be worked from the keyboard: that Tab visits the
 * controls in the expected order, and that keys move the focused slider and send its byte. The
 * windows come from a table of factories, which the _data functions turn into test rows; a test
 * then builds its own EditorRig, lets the factory make the window and shows it. Tab rounds are
 * walked by TabRound, which sends key events through a KeyboardHook, and the result is compared as
 * a list of object names or widgets. Windows have to be shown first, since both visibility and the
 * native window the keys are sent to depend on it.
 */
#include <QApplication>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

#include "core/tone/PartialClipboard.h"
#include "gui/app/MidiSettings.h"
#include "gui/app/SetupDialog.h"
#include "gui/controls/ParamSlider.h"
#include "gui/controls/ToneButton.h"
#include "gui/dialogs/SavePatchDialog.h"
#include "gui/dialogs/SaveTimbreDialog.h"
#include "gui/dialogs/SaveToneDialog.h"
#include "gui/dialogs/SelectPatchDialog.h"
#include "gui/dialogs/SelectToneDialog.h"
#include "gui/editors/PatchWindow.h"
#include "gui/editors/SystemWindow.h"
#include "gui/editors/TimbreWindow.h"
#include "gui/keyboard/KeyboardHook.h"
#include "gui/keyboard/KeyboardWindow.h"
#include "gui/toneedit/ToneEditWindow.h"
#include "gui/widgets/ActiveStatic.h"
#include "gui/widgets/TabOrder.h"
#include "tests/support/gui/EditorRig.h"
#include "tests/support/gui/SliderCase.h"

using namespace varnock;
using namespace varnock::testsupport;

// Lets the factories travel as a test data column through addColumn and QFETCH. MakeWindow further
// down is an alias of this same type, so it needs no declaration of its own.
Q_DECLARE_METATYPE(std::function<QWidget*(EditorRig&)>)

// Tab and arrow keys on the editors and dialogs, offscreen.
class KeyboardAccessTest : public QObject {
    Q_OBJECT

  private slots:
    void TabReachesEveryControlInReadingOrder_data();
    void TabReachesEveryControlInReadingOrder();
    void EveryParameterControlIsATabStop_data();
    void EveryParameterControlIsATabStop();
    void KeysMoveTheFocusedSliderByItsSteps_data();
    void KeysMoveTheFocusedSliderByItsSteps();
    void ArrowsMoveTheSliderLastClicked();
    void OpeningAWindowWarnsNothing_data();
    void OpeningAWindowWarnsNothing();
    void AGrownEditorKeepsItsReadingOrderAndComesBackAsDesigned_data();
    void AGrownEditorKeepsItsReadingOrderAndComesBackAsDesigned();
};

namespace {

using MakeWindow = std::function<QWidget*(EditorRig&)>;

// isVisible is false while a parent is hidden, so this holds only for windows already on show. The
// mask accepts any policy that includes Tab, such as StrongFocus, and turns down ClickFocus.
bool IsTabStop(const QWidget* widget) {
    return widget->isVisible() && widget->isEnabled() &&
           (widget->focusPolicy() & Qt::TabFocus) != 0;
}

// The controls Tab visits from start round to start again, each Tab pressed
// on the window as the platform hands it over, so that the key hook moves the
// focus as it does for the user. The hook plays the rig's keyboard strip, or
// a strip of its own when the rig has none.
QWidgetList TabRound(EditorRig& rig, QWidget* start) {
    auto* strip = rig.frame.findChild<KeyboardWindow*>();
    std::unique_ptr<KeyboardWindow> ownStrip;
    if (!strip) {
        // Has no parent, so the unique_ptr owns it. It is declared before the hook that refers to
        // it and is therefore destroyed after it.
        ownStrip = std::make_unique<KeyboardWindow>(nullptr, rig.link);
        strip = ownStrip.get();
    }
    KeyboardHook hook(rig.state, *strip);
    start->setFocus();
    QWidgetList round{start};
    QWidget* top = start->window();
    // The limit ends a round that never comes back to start, for instance when the focus circles
    // among other controls. Such a round holds repeated entries and fails the comparisons made
    // with it.
    while (round.size() < 500) {
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        // windowHandle is null until the window has been created on the platform, so the window
        // must have been shown before.
        QCoreApplication::sendEvent(top->windowHandle(), &tab);
        QWidget* now = top->focusWidget();
        if (!now || now == start) {
            break;
        }
        round << now;
    }
    return round;
}

// The ids of the round from the control first of window.
QStringList TabCycle(EditorRig& rig, QWidget* window, const QString& first) {
    QStringList ids;
    if (auto* start = window->findChild<QWidget*>(first)) {
        for (const QWidget* control : TabRound(rig, start)) {
            ids << control->objectName();
        }
    }
    return ids;
}

QStringList Ids(std::initializer_list<int> ids) {
    QStringList list;
    for (const int id : ids) {
        list << QString::number(id);
    }
    return list;
}

// Consecutive ids, so IdRange(100, 9) gives 100 to 108.
QStringList IdRange(int first, int count) {
    QStringList list;
    for (int i = 0; i < count; ++i) {
        list << QString::number(first + i);
    }
    return list;
}

// Shows window in the rig's frame (dialogs as their own windows).
QWidget* Shown(EditorRig& rig, QWidget* window) {
    rig.frame.show();
    window->show();
    return window;
}

std::vector<std::pair<const char*, MakeWindow>> Windows() {
    // Static, because the factories run after this function has returned; they can also use it
    // without capturing it.
    static PartialClipboard clipboard;
    return {
        {"System",
         [](EditorRig& r) { return new SystemWindow(&r.frame, r.memory, r.link, r.state); }},
        {"Patch",
         [](EditorRig& r) { return new PatchWindow(&r.frame, r.memory, r.link, r.state); }},
        {"Timbre",
         [](EditorRig& r) { return new TimbreWindow(&r.frame, r.memory, r.link, r.state, 0); }},
        // Under the editor as in the main frame: Tab leaves the strip.
        {"Patch over the keyboard strip",
         [](EditorRig& r) {
             auto* patch = new PatchWindow(&r.frame, r.memory, r.link, r.state);
             auto* strip = new KeyboardWindow(&r.frame, r.link);
             // Placed right below the editor, so that the two don't overlap and both have visible
             // controls for Tab to visit.
             strip->move(0, patch->height());
             strip->show();
             return patch;
         }},
        {"Tone edit",
         [](EditorRig& r) {
             return new ToneEditWindow(&r.frame, r.memory, r.link, r.state, clipboard, 0);
         }},
        {"Select Tone",
         [](EditorRig& r) { return new SelectToneDialog(&r.frame, r.state, r.link, r.memory, 0); }},
        {"Select Patch",
         [](EditorRig& r) { return new SelectPatchDialog(&r.frame, r.state, r.link, r.memory); }},
        {"Save Patch",
         [](EditorRig& r) {
             return new SavePatchDialog(&r.frame, r.state, r.memory, r.link, "Patch");
         }},
        {"Save Tone",
         [](EditorRig& r) { return new SaveToneDialog(&r.frame, r.state, r.memory, r.link, 0); }},
        {"Save Timbre",
         [](EditorRig& r) { return new SaveTimbreDialog(&r.frame, r.state, r.memory, r.link, 0); }},
    };
}

// Looks the factory up by the text of its name. An unknown name gives an empty function, and
// calling that throws, so the names in the data functions must match the table.
MakeWindow WindowNamed(const char* name) {
    for (const auto& [windowName, make] : Windows()) {
        if (qstrcmp(windowName, name) == 0) {
            return make;
        }
    }
    return {};
}

} // namespace

void KeyboardAccessTest::TabReachesEveryControlInReadingOrder_data() {
    QTest::addColumn<MakeWindow>("make");
    QTest::addColumn<QStringList>("order");
    // System: the volume bars, then each tone name beside its reverb step
    // slider, then the tuning row.
    QStringList system = IdRange(100, 9);
    for (int i = 0; i < 8; ++i) {
        // The two columns alternate: 801, 300, 802, 301 and so on up to 808, 307.
        system << QString::number(801 + i) << QString::number(300 + i);
    }
    system << Ids({500, 400, 600, 501});
    QTest::newRow("System") << WindowNamed("System") << system;
    // The name, "Change..." and "Render..." on the top row.
    const QStringList patch = Ids({101, 1}) + QStringList({"render"}) +
                              Ids({203, 801, 1101, 901, 202, 902, 201, 400, 600, 401, 601, 402, 602,
                                   403, 603, 404, 604, 405, 605});
    QTest::newRow("Patch") << WindowNamed("Patch") << patch;
    // The strip's controls follow the editor's in one round. The strip has ids of its own, so 201,
    // 202 and 203 occur twice in this list, once for each window.
    QTest::newRow("Patch over the keyboard strip")
        << WindowNamed("Patch over the keyboard strip") << patch + Ids({201, 202, 203, 301, 302});
    QStringList timbre;
    for (int i = 0; i < 8; ++i) {
        // Again two columns taken row by row: 201, 101, 202, 102 and so on up to 208, 108.
        timbre << QString::number(201 + i) << QString::number(101 + i);
    }
    timbre << Ids({301, 303, 305, 302, 304, 306});
    QTest::newRow("Timbre") << WindowNamed("Timbre") << timbre;
    QTest::newRow("Select Tone") << WindowNamed("Select Tone")
                                 << Ids({101, 201, 301, 302, 303, 304, 305, 306, 307, 308, 4, 3, 1,
                                         2, 241});
    // OK waits for a slot to be chosen.
    QTest::newRow("Save Tone") << WindowNamed("Save Tone") << Ids({101, 102, 2, 241});
}

void KeyboardAccessTest::TabReachesEveryControlInReadingOrder() {
    QFETCH(MakeWindow, make);
    QFETCH(QStringList, order);
    EditorRig rig;
    // The window has a parent but is owned here. It is declared after the rig, so it is deleted
    // first and takes itself off its parent, which then doesn't delete it again.
    const std::unique_ptr<QWidget> window(Shown(rig, make(rig)));
    QCOMPARE(TabCycle(rig, window.get(), order.first()), order);
}

void KeyboardAccessTest::EveryParameterControlIsATabStop_data() {
    QTest::addColumn<MakeWindow>("make");
    for (const auto& [name, make] : Windows()) {
        QTest::newRow(name) << make;
    }
}

// Sliders, tone names and the tone editor's parameter labels once were
// reachable by mouse only.
void KeyboardAccessTest::EveryParameterControlIsATabStop() {
    QFETCH(MakeWindow, make);
    EditorRig rig;
    const std::unique_ptr<QWidget> window(Shown(rig, make(rig)));
    QWidgetList controls;
    for (QWidget* child : window->findChildren<QWidget*>()) {
        const bool parameter = dynamic_cast<ParamSlider*>(child) ||
                               dynamic_cast<ToneButton*>(child) ||
                               dynamic_cast<ActiveStatic*>(child);
        // Controls that are hidden in the window's present state can't take the focus and are left
        // out.
        if (parameter && child->isVisible()) {
            QVERIFY2(IsTabStop(child), qPrintable(child->objectName()));
            controls << child;
        }
    }
    // A window may have none of these three kinds of control, and then there is nowhere to start a
    // round.
    if (controls.isEmpty()) {
        return;
    }
    const QWidgetList round = TabRound(rig, controls.first());
    for (const QWidget* control : controls) {
        // A count of 0 means Tab never gets there, and 2 or more that the round went in a circle
        // without passing its start.
        QVERIFY2(round.count(control) == 1, qPrintable(control->objectName()));
    }
}

void KeyboardAccessTest::KeysMoveTheFocusedSliderByItsSteps_data() {
    // Each row puts start into the slider's byte, presses one key and expects stored in the same
    // byte.
    QTest::addColumn<int>("slider");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("stored");
    // Master tune: 0-127, line 1, page 10. Volume: 0-100, line 1, page 10,
    // its bar running upwards. Home and End take the thumb to the left or
    // top end and to the right or bottom end.
    QTest::newRow("tune Right") << 600 << 64 << int(Qt::Key_Right) << 65;
    QTest::newRow("tune Left") << 600 << 64 << int(Qt::Key_Left) << 63;
    // A page is ten: 64 + 10 = 74 for Page Up and 64 - 10 = 54 for Page Down. Page Up raises the
    // value although Home, to the left, lowers it to 0.
    QTest::newRow("tune Page Up") << 600 << 64 << int(Qt::Key_PageUp) << 74;
    QTest::newRow("tune Page Down") << 600 << 64 << int(Qt::Key_PageDown) << 54;
    QTest::newRow("tune Home") << 600 << 64 << int(Qt::Key_Home) << 0;
    QTest::newRow("tune End") << 600 << 64 << int(Qt::Key_End) << 127;
    QTest::newRow("volume Up") << 100 << 50 << int(Qt::Key_Up) << 51;
    QTest::newRow("volume Down") << 100 << 50 << int(Qt::Key_Down) << 49;
    QTest::newRow("volume Page Up") << 100 << 50 << int(Qt::Key_PageUp) << 60;
    QTest::newRow("volume Page Down") << 100 << 50 << int(Qt::Key_PageDown) << 40;
    // The opposite of the tune slider: the top end of this bar is its maximum, so Home gives 100
    // and End gives 0.
    QTest::newRow("volume Home") << 100 << 50 << int(Qt::Key_Home) << 100;
    QTest::newRow("volume End") << 100 << 50 << int(Qt::Key_End) << 0;
}

void KeyboardAccessTest::KeysMoveTheFocusedSliderByItsSteps() {
    QFETCH(int, slider);
    QFETCH(int, start);
    QFETCH(int, key);
    QFETCH(int, stored);
    EditorRig rig;
    auto* tune = &rig.memory.systemArea[0];
    auto* volume = &rig.memory.systemArea[33];
    // The byte is set before the window is built, so that the slider opens on the starting value.
    std::uint8_t* byte = slider == 600 ? tune : volume;
    *byte = static_cast<std::uint8_t>(start);
    SystemWindow window(&rig.frame, rig.memory, rig.link, rig.state);
    Shown(rig, &window);
    auto* control = window.findChild<ParamSlider*>(QString::number(slider));
    control->setFocus();
    // Drops what has been sent so far, so that the check at the end sees nothing but the message
    // caused by the key.
    rig.TakeDataSets();
    // Sent to whatever has the focus, not to the slider directly, so the test also fails if the
    // slider didn't get it.
    QTest::keyClick(rig.frame.focusWidget(), static_cast<Qt::Key>(key));
    QCOMPARE(int(*byte), stored);
    CheckOneByteSent(rig, control->Address(), stored);
}

void KeyboardAccessTest::ArrowsMoveTheSliderLastClicked() {
    EditorRig rig;
    PatchWindow window(&rig.frame, rig.memory, rig.link, rig.state);
    Shown(rig, &window);
    auto* reverbMode = window.findChild<QWidget*>("801");
    // The focus starts on another control, so it is the click that has to bring it to the slider.
    reverbMode->setFocus();
    auto* reverbTime = window.findChild<ParamSlider*>("901");
    // At its right end, so that the click pages it down and Left can go on.
    const QPoint groove(reverbTime->width() / 3, reverbTime->height() / 2);
    reverbTime->setValue(reverbTime->maximum());
    QTest::mouseClick(reverbTime, Qt::LeftButton, {}, groove);
    // Read after the click instead of being worked out, so the test doesn't depend on how far a
    // click moves the thumb. It must be above 0 for Left to have a step to go.
    const int afterClick = *reverbTime->Byte();
    QVERIFY(afterClick > 0);
    QCOMPARE(rig.frame.focusWidget(), reverbTime);
    QTest::keyClick(rig.frame.focusWidget(), Qt::Key_Left);
    QCOMPARE(int(*reverbTime->Byte()), afterClick - 1);
}

namespace {

// Kept outside the test because a Qt message handler is a plain function and can't capture
// anything.
QStringList warnings;

void KeepWarning(QtMsgType type, const QMessageLogContext&, const QString& message) {
    // The offscreen platform's own, about its missing window manager.
    if (type != QtDebugMsg && type != QtInfoMsg &&
        message != "This plugin does not support propagateSizeHints()") {
        warnings << message;
    }
}

} // namespace

void KeyboardAccessTest::OpeningAWindowWarnsNothing_data() {
    QTest::addColumn<MakeWindow>("make");
    for (const auto& [name, make] : Windows()) {
        QTest::newRow(name) << make;
    }
    // The first start's dialog, with lists whose pop-ups are windows of their own.
    QTest::newRow("Setup") << MakeWindow([](EditorRig& r) {
        // Both are static so that they outlive the factory call. The directory comes first and so
        // is removed last, after the settings that use a path inside it.
        static QTemporaryDir dir;
        static MidiSettings settings(dir.filePath("setup.ini"));
        return new SetupDialog(&r.frame, r.state, r.link, settings);
    });
}

// Tab chains that ran into a pop-up's window once warned at every start.
void KeyboardAccessTest::OpeningAWindowWarnsNothing() {
    QFETCH(MakeWindow, make);
    EditorRig rig;
    // The list is shared by all rows, so warnings from an earlier one have to go.
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(KeepWarning);
    const std::unique_ptr<QWidget> window(Shown(rig, make(rig)));
    // Also catches warnings that come up when queued events are handled, after the window has been
    // built and shown.
    QCoreApplication::processEvents();
    // Put back before the check, because a failing QVERIFY2 returns at once and would leave this
    // handler in place for the following tests.
    qInstallMessageHandler(previous);
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
}

void KeyboardAccessTest::AGrownEditorKeepsItsReadingOrderAndComesBackAsDesigned_data() {
    QTest::addColumn<MakeWindow>("make");
    for (const char* name : {"System", "Patch", "Timbre", "Tone edit"}) {
        QTest::newRow(name) << WindowNamed(name);
    }
}

// A maximised frame spreads its editor: every control stays inside, Tab
// keeps its round, and at its own size the editor is as designed.
void KeyboardAccessTest::AGrownEditorKeepsItsReadingOrderAndComesBackAsDesigned() {
    QFETCH(MakeWindow, make);
    EditorRig rig;
    const std::unique_ptr<QWidget> window(Shown(rig, make(rig)));
    const QSize design = window->size();
    QMap<QWidget*, QRect> designed;
    // Direct children are enough, since geometry is relative to the parent and nested widgets move
    // along with theirs. Children that are windows have a position of their own on the screen and
    // are skipped.
    for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!child->isWindow()) {
            designed.insert(child, child->geometry());
        }
    }
    QWidget* first = FirstTabStop(window.get());
    QVERIFY(first);
    // The round at the designed size, kept as widgets, to be compared with the round after
    // growing.
    const QWidgetList round = TabRound(rig, first);

    window->resize(design * 2);
    int grown = 0;
    for (auto it = designed.cbegin(); it != designed.cend(); ++it) {
        QVERIFY2(window->rect().contains(it.key()->geometry()), qPrintable(it.key()->objectName()));
        // The comparison adds 1 for each child that was moved or resized.
        grown += it.key()->geometry() != it.value();
    }
    // More than half must have changed, so that growing the window really spreads its contents:
    // with 21 children the division gives 10 and at least 11 are needed.
    QVERIFY(grown > designed.size() / 2);
    QCOMPARE(TabRound(rig, first), round);

    // The designed geometry must come back to the pixel, so any rounding left over from the larger
    // size would show here.
    window->resize(design);
    for (auto it = designed.cbegin(); it != designed.cend(); ++it) {
        QCOMPARE(it.key()->geometry(), it.value());
    }
}

QTEST_MAIN(KeyboardAccessTest)
#include "KeyboardAccessTest.moc"
