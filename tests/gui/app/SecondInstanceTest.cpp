#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include "gui/app/SingleInstance.h"

namespace {

constexpr const char* kSetUpIni = "[MIDI]\nMidiIn=0\nMidiOut=0\nSysExChannel=16\n";

} // namespace

// The real program, twice, with settings and lock of its own.
class SecondInstanceTest : public QObject {
    Q_OBJECT

    QTemporaryDir config_;
    QTemporaryDir runtime_;

    QProcess* Launch() {
        auto* process = new QProcess(this);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("VARNOCK_CONFIG_DIR", config_.path());
        env.insert("XDG_RUNTIME_DIR", runtime_.path());
        env.insert("VARNOCK_WIRE_TIMING", "0");
        process->setProcessEnvironment(env);
        process->start(QStringLiteral(VARNOCK_PROGRAM), {});
        return process;
    }

  private slots:
    // A later start knocks; the first run raises its window, once per knock.
    void SecondStartAsksTheFirstToRaiseItsWindow() {
        QTemporaryDir dir;
        int raised = 0;
        varnock::SingleInstance first(dir.path(), [&raised] { ++raised; });
        QVERIFY(first.IsFirst());
        const varnock::SingleInstance second(dir.path());
        QVERIFY(!second.IsFirst());
        QVERIFY(second.AskFirstToRaise());
        QTRY_COMPARE(raised, 1);
        QVERIFY(second.AskFirstToRaise());
        QTRY_COMPARE(raised, 2);
    }

    // Nobody listening (the first run hung or gone): the knock fails, it does not wait forever.
    void AKnockWithoutAFirstRunFails() {
        QTemporaryDir dir;
        QLockFile held(QDir(dir.path()).filePath("varnock.lock"));
        QVERIFY(held.tryLock(0));
        const varnock::SingleInstance second(dir.path());
        QVERIFY(!second.IsFirst());
        QVERIFY(!second.AskFirstToRaise());
    }

    void RaisingShowsAMinimisedWindowAgain() {
        QWidget window;
        window.showMinimized();
        QVERIFY(window.isMinimized());
        varnock::SingleInstance::RaiseRunningWindow();
        QVERIFY(!window.isMinimized());
    }

    void SecondStartEndsAtOnceWithZero() {
        QFile::setPermissions(runtime_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                   QFileDevice::ExeOwner);
        QFile ini(QDir(config_.path()).filePath("QUILLAN.INI"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(kSetUpIni);
        ini.close();

        QProcess* first = Launch();
        QVERIFY(first->waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(QDir(runtime_.path()).filePath("varnock.lock")),
                                 10000);
        QTest::qWait(300);
        QCOMPARE(first->state(), QProcess::Running);

        QElapsedTimer clock;
        clock.start();
        QProcess* second = Launch();
        QVERIFY(second->waitForFinished(10000));
        QCOMPARE(second->exitStatus(), QProcess::NormalExit);
        QCOMPARE(second->exitCode(), 0);
        QVERIFY(clock.elapsed() < 3000);
        QCOMPARE(first->state(), QProcess::Running);

        first->terminate();
        if (!first->waitForFinished(5000)) {
            first->kill();
        }
    }
};

QTEST_MAIN(SecondInstanceTest)
#include "SecondInstanceTest.moc"
