#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

constexpr const char* kSetUpIni = "[MIDI]\nMidiIn=0\nMidiOut=0\nSysExChannel=16\n";

} // namespace

// The real program on the built-in instrument, stopped the ways a session
// stops it: it has written the instrument's memory by then, and it ends as
// on Exit instead of dying by the signal.
class ProgramStopTest : public QObject {
    Q_OBJECT

  private slots:
    void StopSignalsEndTheProgramAsExitDoes_data() {
        QTest::addColumn<int>("signal");
        QTest::addColumn<bool>("setUp");
        QTest::newRow("SIGTERM") << SIGTERM << true;
        QTest::newRow("SIGHUP") << SIGHUP << true;
        QTest::newRow("SIGINT") << SIGINT << true;
        // The first start's Setup dialog runs before the program's own loop.
        QTest::newRow("SIGTERM in the first Setup") << SIGTERM << false;
    }
    void StopSignalsEndTheProgramAsExitDoes() {
        QFETCH(int, signal);
        QFETCH(bool, setUp);
        QTemporaryDir config;
        QTemporaryDir runtime;
        if (setUp) {
            QFile ini(QDir(config.path()).filePath("QUILLAN.INI"));
            QVERIFY(ini.open(QIODevice::WriteOnly));
            ini.write(kSetUpIni);
        }

        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("VARNOCK_CONFIG_DIR", config.path());
        env.insert("XDG_RUNTIME_DIR", runtime.path());
        env.insert("VARNOCK_WIRE_TIMING", "0");
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(VARNOCK_PROGRAM), {});
        QVERIFY(program.waitForStarted());
        const QString state = QDir(config.path()).filePath("virtual-d10.syx");
        if (setUp) {
            // The start-up read writes the memory soon, without waiting for the exit.
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(state), 10000);
        } else {
            QTest::qWait(1500); // Setup is up by then and waits for the user
        }

        ::kill(static_cast<pid_t>(program.processId()), signal);
        QVERIFY(program.waitForFinished(10000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QVERIFY(QFile::exists(state));
        QVERIFY2(program.readAllStandardError().indexOf("varnock:") < 0, "nothing to complain of");
    }
};

QTEST_MAIN(ProgramStopTest)
#include "ProgramStopTest.moc"
