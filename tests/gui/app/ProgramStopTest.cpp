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
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGHUP") << SIGHUP;
        QTest::newRow("SIGINT") << SIGINT;
    }
    void StopSignalsEndTheProgramAsExitDoes() {
        QFETCH(int, signal);
        QTemporaryDir config;
        QTemporaryDir runtime;
        QFile ini(QDir(config.path()).filePath("QUILLAN.INI"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(kSetUpIni);
        ini.close();

        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("VARNOCK_CONFIG_DIR", config.path());
        env.insert("XDG_RUNTIME_DIR", runtime.path());
        env.insert("VARNOCK_WIRE_TIMING", "0");
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(VARNOCK_PROGRAM), {});
        QVERIFY(program.waitForStarted());
        // A first start writes the memory soon, without waiting for the exit.
        const QString state = QDir(config.path()).filePath("virtual-d10.syx");
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(state), 10000);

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
