#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <vector>

#include "gui/app/SingleInstance.h"

namespace {

constexpr const char* kSetUpIni = "[MIDI]\nMidiIn=0\nMidiOut=0\nSysExChannel=16\n";

} // namespace

// The real program, twice, with settings and lock of its own.
class SecondInstanceTest : public QObject {
    Q_OBJECT

    QTemporaryDir config_;
    QTemporaryDir runtime_;

    QProcess* Launch(const QStringList& arguments = {}) {
        auto* process = new QProcess(this);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("VARNOCK_CONFIG_DIR", config_.path());
        env.insert("XDG_RUNTIME_DIR", runtime_.path());
        env.insert("VARNOCK_WIRE_TIMING", "0");
        process->setProcessEnvironment(env);
        process->start(QStringLiteral(VARNOCK_PROGRAM), arguments);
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

    // The file of a later start reaches the first run whole, absolute
    // against the later start's folder, and only as a path: header words
    // inside it are not taken for commands.
    void AFileFromALaterStartArrivesAsOneAbsolutePath_data() {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("arrives"); // relative to the later start's folder
        QTest::newRow("relative") << "given.syx"
                                  << "given.syx";
        QTest::newRow("up and down") << "sub/../other.mid"
                                     << "other.mid";
        QTest::newRow("header words inside") << "a\nraise\nopen\n/etc/passwd"
                                             << "a\nraise\nopen\n/etc/passwd";
        QTest::newRow("not ASCII") << QString::fromUtf8("Kl\u00e4nge \u2013 1.syx")
                                   << QString::fromUtf8("Kl\u00e4nge \u2013 1.syx");
    }
    void AFileFromALaterStartArrivesAsOneAbsolutePath() {
        QFETCH(QString, given);
        QFETCH(QString, arrives);
        QTemporaryDir dir;
        QTemporaryDir startedIn;
        int raised = 0;
        QStringList opened;
        varnock::SingleInstance first(dir.path(), [&raised] { ++raised; });
        first.SetFileHandler([&](const QString& file) {
            QCOMPARE(raised, 1); // the window is up before the file opens
            opened.append(file);
        });
        const QString before = QDir::currentPath();
        QDir::setCurrent(startedIn.path());
        const varnock::SingleInstance second(dir.path());
        const bool asked = second.AskFirstToRaise(given);
        QDir::setCurrent(before);
        QVERIFY(asked);
        QTRY_COMPARE(opened.size(), 1);
        QCOMPARE(opened[0], QDir(startedIn.path()).absoluteFilePath(arrives));
        QCOMPARE(raised, 1);
    }

    // Only what a later start sends is acted on: no file without the open
    // header, none that is not absolute, nothing without the raise header.
    void KnocksOfAnotherShapeOpenNothing_data() {
        QTest::addColumn<QByteArray>("knock");
        QTest::addColumn<int>("raises");
        QTest::newRow("raise only") << QByteArray("raise\n") << 1;
        QTest::newRow("relative path") << QByteArray("raise\nopen\ngiven.syx") << 1;
        QTest::newRow("unknown header") << QByteArray("raise\nrun\n/bin/sh") << 1;
        QTest::newRow("zero byte") << QByteArray("raise\nopen\n/tmp/a\0b.syx", 23) << 1;
        QTest::newRow("not UTF-8") << QByteArray("raise\nopen\n/tmp/\xff.syx") << 1;
        QTest::newRow("no raise header") << QByteArray("open\n/tmp/given.syx") << 0;
        QTest::newRow("empty") << QByteArray() << 0;
    }
    void KnocksOfAnotherShapeOpenNothing() {
        QFETCH(QByteArray, knock);
        QFETCH(int, raises);
        QTemporaryDir dir;
        int raised = 0;
        QStringList opened;
        varnock::SingleInstance first(dir.path(), [&raised] { ++raised; });
        first.SetFileHandler([&](const QString& file) { opened.append(file); });
        QLocalSocket socket;
        socket.connectToServer(QDir(dir.path()).filePath("varnock.socket"));
        QVERIFY(socket.waitForConnected(2000));
        socket.write(knock);
        QVERIFY(knock.isEmpty() || socket.waitForBytesWritten(2000));
        socket.disconnectFromServer();
        // A plain knock after it shows when the first one has been answered.
        QVERIFY(varnock::SingleInstance(dir.path()).AskFirstToRaise());
        QTRY_COMPARE(raised, raises + 1);
        QTest::qWait(100);
        QCOMPARE(raised, raises + 1);
        QCOMPARE(opened, QStringList());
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

    // Connections that never finish their knock hold the first run for no
    // longer than a knock takes, and no more than a few at a time: the rest
    // are hung up on at once. Once they are gone a real knock is answered.
    void HeldConnectionsAreCappedAndDropped() {
        QTemporaryDir dir;
        int raised = 0;
        varnock::SingleInstance first(dir.path(), [&raised] { ++raised; });
        std::vector<std::unique_ptr<QLocalSocket>> held;
        for (int i = 0; i < 200; ++i) {
            held.push_back(std::make_unique<QLocalSocket>());
            held.back()->connectToServer(QDir(dir.path()).filePath("varnock.socket"));
        }
        const auto connected = [&held] {
            return std::count_if(held.begin(), held.end(), [](const auto& socket) {
                return socket->state() == QLocalSocket::ConnectedState;
            });
        };
        QTRY_VERIFY(connected() <= 16);
        QTRY_COMPARE_WITH_TIMEOUT(connected(), 0, 5000);
        QVERIFY(varnock::SingleInstance(dir.path()).AskFirstToRaise());
        QTRY_COMPARE(raised, 1);
        QTest::qWait(100);
        QCOMPARE(raised, 1);
    }

    void RaisingShowsAMinimisedWindowAgain() {
        QWidget window;
        window.showMinimized();
        QVERIFY(window.isMinimized());
        varnock::SingleInstance::RaiseRunningWindow();
        QVERIFY(!window.isMinimized());
    }

    void SecondStartEndsAtOnceAndFailsWhenTheFirstIsDeaf() {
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

        // With a file to hand over as without one.
        for (const QStringList& arguments : {QStringList(), QStringList{"given.syx"}}) {
            QElapsedTimer clock;
            clock.start();
            QProcess* second = Launch(arguments);
            QVERIFY(second->waitForFinished(10000));
            QCOMPARE(second->exitStatus(), QProcess::NormalExit);
            QCOMPARE(second->exitCode(), 0);
            QVERIFY(clock.elapsed() < 3000);
            QCOMPARE(first->state(), QProcess::Running);
        }

        // The first run cannot be reached: the second start says so and fails.
        QVERIFY(QFile::remove(QDir(runtime_.path()).filePath("varnock.socket")));
        QProcess* second = Launch({"given.syx"});
        QVERIFY(second->waitForFinished(10000));
        QCOMPARE(second->exitCode(), 1);
        QVERIFY2(second->readAllStandardError().contains(
                     "the running Varnock does not answer; given.syx was not opened"),
                 "no word of the failure");

        first->terminate();
        if (!first->waitForFinished(5000)) {
            first->kill();
        }
    }
};

QTEST_MAIN(SecondInstanceTest)
#include "SecondInstanceTest.moc"
