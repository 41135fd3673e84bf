/*
 * Checks that windows open inside the screen, close on Escape and return to the place they had in
 * the run before. Main first sets up a simulated screen, so the numbers do not depend on the
 * machine. The restart tests run one ShellRig, close a window so that its place is written to the
 * Windows group of QUILLAN.INI, and feed that text to a second rig. Tool windows are looked up
 * among the visible top-level windows after the frame has been given their command.
 */
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include "gui/app/HistoryDialog.h"
#include "gui/app/MainFrame.h"
#include "gui/app/VirtualFrontPanel.h"
#include "gui/state/CommandIds.h"
#include "gui/tools/CollectionWindow.h"
#include "gui/tools/MonitorWindow.h"
#include "gui/widgets/WindowPlace.h"
#include "tests/support/gui/ShellRig.h"

using namespace varnock;
using namespace varnock::testsupport;

namespace {

// Gives the first visible top-level window of type T, or null. Hidden ones are skipped, since a
// closed window may still exist.
template <typename T> T* FindWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* found = dynamic_cast<T*>(widget); found && found->isVisible()) {
            return found;
        }
    }
    return nullptr;
}

// Builds the text for a failed check: title, position and size with the window frame, and the
// screen's available size.
QString Inside(const QWidget& window) {
    const QRect screen = window.screen()->availableGeometry();
    return QStringLiteral("%1 at %2,%3 %4x%5 on %6x%7")
        .arg(window.windowTitle())
        .arg(window.frameGeometry().x())
        .arg(window.frameGeometry().y())
        .arg(window.frameGeometry().width())
        .arg(window.frameGeometry().height())
        .arg(screen.width())
        .arg(screen.height());
}

bool LiesInside(const QWidget& window) {
    return window.screen()->availableGeometry().contains(window.frameGeometry());
}

// The places follow a new group header, so a caller passes lines of the form name=value, each
// ended by a line break.
QByteArray WithPlaces(const QByteArray& places) {
    return QByteArray(kSetUpIni) + "[Windows]\n" + places;
}

} // namespace

// Runs on one 1600 x 1000 screen at 200 %: 800 x 500 for the windows.
class WindowPlaceTest : public QObject {
    Q_OBJECT

  private slots:
    void EveryWindowOpensInsideTheScreen() {
        ShellRig rig;
        QVERIFY(rig.StartUp());
        MainFrame& frame = rig.Frame();
        QVERIFY2(LiesInside(frame), qPrintable(Inside(frame)));
        frame.Command(CommandId::kMidiMonitor);
        auto* monitor = FindWindow<MonitorWindow>();
        QVERIFY(monitor);
        QVERIFY2(LiesInside(*monitor), qPrintable(Inside(*monitor)));
        // The collection window is opened with its data folder set to the rig's own directory. The
        // variable is removed straight afterwards, so that it does not reach later steps or tests.
        qputenv("VARNOCK_DATA_DIR", rig.dir.path().toUtf8());
        frame.Command(CommandId::kCollection);
        qunsetenv("VARNOCK_DATA_DIR");
        auto* collection = FindWindow<CollectionWindow>();
        QVERIFY(collection);
        QVERIFY2(LiesInside(*collection), qPrintable(Inside(*collection)));
        frame.Command(CommandId::kVirtualPanel);
        auto* panel = FindWindow<VirtualFrontPanel>();
        QVERIFY(panel);
        QVERIFY2(LiesInside(*panel), qPrintable(Inside(*panel)));
        bool historyInside = false;
        QString history;
        // The history dialog is modal, so it is measured from the callback, and reject lets
        // Command return.
        WhenShown<HistoryDialog>([&](HistoryDialog* dialog) {
            historyInside = LiesInside(*dialog);
            history = Inside(*dialog);
            dialog->reject();
        });
        frame.Command(CommandId::kHistory);
        QVERIFY2(historyInside, qPrintable(history));
    }

    void EscapeClosesTheToolWindows() {
        ShellRig rig;
        QVERIFY(rig.StartUp());
        rig.Frame().Command(CommandId::kMidiMonitor);
        qputenv("VARNOCK_DATA_DIR", rig.dir.path().toUtf8());
        rig.Frame().Command(CommandId::kCollection);
        qunsetenv("VARNOCK_DATA_DIR");
        const QList<QWidget*> windows{FindWindow<MonitorWindow>(), FindWindow<CollectionWindow>()};
        for (QWidget* window : windows) {
            QVERIFY(window);
            window->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(window));
            // The key goes to the control that has the focus, as a typed key would, so Escape has
            // to work from inside the window's contents too.
            QTest::keyClick(window->focusWidget() ? window->focusWidget() : window, Qt::Key_Escape);
            QVERIFY2(!window->isVisible(), qPrintable(window->windowTitle()));
        }
    }

    // What the first run leaves in the settings file, the second reads.
    void AWindowsPlaceSurvivesARestart() {
        QString kept;
        {
            ShellRig rig;
            QVERIFY(rig.StartUp());
            rig.Frame().Command(CommandId::kMidiMonitor);
            auto* monitor = FindWindow<MonitorWindow>();
            QVERIFY(monitor);
            // Lies wholly inside the 800 x 500 screen (120 + 600 = 720, 90 + 260 = 350), so
            // nothing needs to be moved when it comes back.
            monitor->move(120, 90);
            monitor->resize(600, 260);
            monitor->close();
            // Read after close, which is what stores the place, and before the rig and its
            // directory go. toString gives the text only if the value was stored as one string; a
            // list of several parts would give an empty one.
            kept = QSettings(rig.dir.filePath("QUILLAN.INI"), QSettings::IniFormat)
                       .value("Windows/Monitor")
                       .toString();
        }
        QCOMPARE(kept, QString("120,90,600,260"));
        ShellRig again(ShellRig::Options{.ini = WithPlaces("Monitor=" + kept.toLatin1() + "\n")});
        QVERIFY(again.StartUp());
        again.Frame().Command(CommandId::kMidiMonitor);
        auto* monitor = FindWindow<MonitorWindow>();
        QVERIFY(monitor);
        QCOMPARE(monitor->pos(), QPoint(120, 90));
        QCOMPARE(monitor->size(), QSize(600, 260));
    }

    // The frame sizes itself around its editor, but one left maximised (for a
    // larger Tone edit window) comes back so, its place kept for when it is not.
    void AMaximisedFrameComesBackMaximised() {
        QString kept;
        {
            ShellRig rig;
            QVERIFY(rig.StartUp());
            // Moved before it is maximised, so 60,80 is the normal place that has to be kept
            // beside the maximised state.
            rig.Frame().move(60, 80);
            rig.Frame().showMaximized();
            QTRY_VERIFY(rig.Frame().isMaximized());
            rig.Frame().close();
            // toStringList with join gives the same text whether QSettings read the value as one
            // string or as a list split at the commas.
            kept = QSettings(rig.dir.filePath("QUILLAN.INI"), QSettings::IniFormat)
                       .value("Windows/Main")
                       .toStringList()
                       .join(',');
        }
        // The size in the middle follows from the editor and is left open; the position and the
        // closing mark are fixed.
        QVERIFY2(kept.startsWith("60,80,") && kept.endsWith(",max"), qPrintable(kept));
        ShellRig again(ShellRig::Options{.ini = WithPlaces("Main=\"" + kept.toLatin1() + "\"\n")});
        QVERIFY(again.StartUp());
        QVERIFY(again.Frame().isMaximized());
    }

    // A place on a screen that is gone, or larger than the one present.
    void AKeptPlaceComesBackInsideTheScreenPresent() {
        ShellRig rig(ShellRig::Options{.ini = WithPlaces("Monitor=3000,2500,2000,1500\n")});
        QVERIFY(rig.StartUp());
        rig.Frame().Command(CommandId::kMidiMonitor);
        auto* monitor = FindWindow<MonitorWindow>();
        QVERIFY(monitor);
        QVERIFY2(LiesInside(*monitor), qPrintable(Inside(*monitor)));
        // The left edge moves from -50 to 0. The bottom would be at 700 + 200 = 900, so the top
        // goes up to 500 - 200 = 300. The size stays.
        QCOMPARE(WindowPlace::Clamped({-50, 700, 300, 200}, {0, 0, 800, 500}),
                 QRect(0, 300, 300, 200));
        // A width of 900 is cut to the screen's 800, which leaves 0 as the only left edge that
        // fits. The height fits, so the top stays at 100.
        QCOMPARE(WindowPlace::Clamped({100, 100, 900, 200}, {0, 0, 800, 500}),
                 QRect(0, 100, 800, 200));
    }
};

int main(int argc, char** argv) {
    QTemporaryDir dir;
    const QString config = dir.filePath("screen.json");
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)) {
        return 1;
    }
    // Describes a screen of 1600 x 1000 to Qt's offscreen platform. With the scale factor of 2 set
    // below, windows see 800 x 500.
    file.write(R"({"screens": [{"name": "laptop", "x": 0, "y": 0, "width": 1600, "height": 1000,
                 "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    // Closed before the application is made, so that the whole text is on disk when the platform
    // plugin reads it.
    file.close();
    // Both variables are read while the application object is built, so they have to be set ahead
    // of it.
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toUtf8());
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    WindowPlaceTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "WindowPlaceTest.moc"
