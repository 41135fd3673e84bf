/*
 * Checks how the MIDI settings file is read, written and defaulted, how a stored device index is
 * matched to a device name, and where the help file is looked for. Most tests are tables: a _data
 * function supplies the rows, and the function named like it runs once per row. The file tests
 * write through WriteIni or MidiSettings to the row's own path, then read the result back through
 * MidiSettings, QSettings or a MidiLink. The fakes and the prompter are shared by all rows, so a
 * row that causes prompts has to clear them.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

#include "core/midi/MidiLink.h"
#include "gui/app/HelpFilePath.h"
#include "gui/app/MidiSettings.h"
#include "gui/app/Program.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FakeMidiSystem.h"
#include "tests/support/ScriptedPrompter.h"

using namespace varnock;
using namespace varnock::testsupport;

class SettingsTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    FakeClock clock_;
    // Built from clock_, so it has to be declared after it: members are initialised in declaration
    // order.
    FakeMidiSystem midi_{clock_};
    ScriptedPrompter prompter_;
    MidiPorts ports_;

    // A fresh link: the settings only read and write its fields.
    MidiLink NewLink() { return MidiLink(ports_, midi_, clock_, prompter_); }

    // One file per test row: QSettings keeps parsed files by path and only
    // notices a rewrite that changes size or time.
    QString IniPath() const {
        // The test and row names make the folder, as in "AbsentFileOrZeroMeansNotSetUp-zero". A
        // test without rows has no data tag, so its folder name just ends in the dash.
        const QString row = QString::fromLatin1(QTest::currentTestFunction()) + "-" +
                            QString::fromLatin1(QTest::currentDataTag());
        // Creates only the folder, never the file, so a row can still test a missing QUILLAN.INI.
        QDir(dir_.path()).mkpath(row);
        return dir_.filePath(row + "/QUILLAN.INI");
    }

    // The local QFile closes on return, so the text is on disk before a MidiSettings is made for
    // the same path.
    void WriteIni(const QByteArray& text) {
        QFile file(IniPath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }

  private slots:
    // Set up means that SysExChannel holds a number other than zero. Its range does not matter
    // here: 99 counts as set up, while Load is the one to replace an id outside the range, such as
    // 40, with 16.
    void AbsentFileOrZeroMeansNotSetUp_data() {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<bool>("setUp");
        QTest::newRow("no file") << QByteArray() << false;
        QTest::newRow("zero") << QByteArray("[MIDI]\nSysExChannel=0\n") << false;
        QTest::newRow("not a number") << QByteArray("[MIDI]\nSysExChannel=x\n") << false;
        QTest::newRow("16") << QByteArray("[MIDI]\nSysExChannel=16\n") << true;
        QTest::newRow("out of range still set up")
            << QByteArray("[MIDI]\nSysExChannel=99\n") << true;
    }
    void AbsentFileOrZeroMeansNotSetUp() {
        QFETCH(QByteArray, ini);
        QFETCH(bool, setUp);
        // An empty row writes nothing at all, so the file is absent rather than empty.
        if (!ini.isEmpty()) {
            WriteIni(ini);
        }
        QCOMPARE(MidiSettings(IniPath()).IsSetUp(), setUp);
    }

    // The order matters: WriteDefaults stores 16 as SysExChannel, and WriteNotSetUp then puts 0
    // over it while the part channels stay.
    void DefaultsThenNotSetUpAreWrittenAsDecimalText() {
        MidiSettings settings(IniPath());
        settings.WriteDefaults(NewLink());
        settings.WriteNotSetUp();
        QSettings file(IniPath(), QSettings::IniFormat);
        QCOMPARE(file.value("MIDI/SysExChannel").toString(), QString("0"));
        // Keys count parts from 1 and values count channels from 0, so Part1 holds 0 and Part8
        // holds 7.
        for (int k = 1; k <= 8; ++k) {
            QCOMPARE(file.value(QString("MIDI/Part%1").arg(k)).toString(), QString::number(k - 1));
        }
        // The defaults leave the input device out altogether; Load reads a missing MidiIn as 0.
        QVERIFY(!file.contains("MIDI/MidiIn"));
    }

    // Each bad value falls back by itself and the good ones beside it are kept. A device id
    // outside the range becomes 16, and a missing, non-numeric or out-of-range channel becomes 0.
    // A missing or non-numeric device index becomes 0, but one outside the range becomes 0xFFFF,
    // which stands for no device.
    void LoadTakesValuesAndFallsBackOnHandEditedOnes_data() {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<int>("deviceId");
        QTest::addColumn<int>("part3");
        QTest::addColumn<int>("part8");
        QTest::addColumn<int>("inDevice");
        QTest::addColumn<int>("outDevice");
        QTest::newRow("written by Setup")
            << QByteArray("[MIDI]\nSysExChannel=31\nMidiIn=2\nMidiOut=1\nPart3=9\nPart8=15\n") << 31
            << 9 << 15 << 2 << 1;
        // The fallback is 0, not the 2 that WriteDefaults stores for Part3.
        QTest::newRow("Part3 missing plays on channel 0")
            << QByteArray("[MIDI]\nSysExChannel=16\nPart8=7\n") << 16 << 0 << 7 << 0 << 0;
        QTest::newRow("device id out of range")
            << QByteArray("[MIDI]\nSysExChannel=40\nPart3=2\n") << 16 << 2 << 0 << 0 << 0;
        // Tries both edges: 16 is one above the highest channel, 15, and -1 is one below the
        // lowest.
        QTest::newRow("channel out of range")
            << QByteArray("[MIDI]\nSysExChannel=17\nPart3=16\nPart8=-1\n") << 17 << 0 << 0 << 0
            << 0;
        QTest::newRow("no device chosen")
            << QByteArray("[MIDI]\nSysExChannel=16\nMidiIn=-1\nMidiOut=-1\n") << 16 << 0 << 0
            << 0xFFFF << 0xFFFF;
        // An index no device can have must not wrap round to one that exists.
        QTest::newRow("device index beyond 16 bits")
            << QByteArray("[MIDI]\nSysExChannel=16\nMidiIn=65536\nMidiOut=65537\n") << 16 << 0 << 0
            << 0xFFFF << 0xFFFF;
        // Cut to 16 bits, -65535 would turn into 1 and select a real device; both values must read
        // as none instead.
        QTest::newRow("device index below none")
            << QByteArray("[MIDI]\nSysExChannel=16\nMidiIn=-2\nMidiOut=-65535\n") << 16 << 0 << 0
            << 0xFFFF << 0xFFFF;
        QTest::newRow("garbage") << QByteArray("[MIDI]\nSysExChannel=20\nPart3=abc\nMidiIn=z\n")
                                 << 20 << 0 << 0 << 0 << 0;
    }
    void LoadTakesValuesAndFallsBackOnHandEditedOnes() {
        QFETCH(QByteArray, ini);
        WriteIni(ini);
        MidiLink link = NewLink();
        // No row expects 5, so a part that Load failed to set would show up in the comparison.
        link.partChannels.fill(5);
        MidiSettings(IniPath()).Load(link);
        QTEST(int(link.deviceId), "deviceId");
        // The array counts from 0, so index 2 is Part3 and index 7 is Part8.
        QTEST(int(link.partChannels[2]), "part3");
        QTEST(int(link.partChannels[7]), "part8");
        QTEST(int(link.inDevice), "inDevice");
        QTEST(int(link.outDevice), "outDevice");
    }

    // Where the settings cannot be kept, the user hears it once, with the file's path.
    void UnsavedSettingsAreToldOnce_data() {
        QTest::addColumn<QString>("blocker");
        QTest::newRow("QUILLAN.INI is a folder") << "QUILLAN.INI";
        QTest::newRow("the config folder is a file") << "";
        QTest::newRow("the config folder is read-only") << "read-only";
    }
    void UnsavedSettingsAreToldOnce() {
        QFETCH(QString, blocker);
        const QString folder = QFileInfo(IniPath()).absolutePath();
        QString path = IniPath();
        if (blocker == "QUILLAN.INI") {
            // A folder now occupies the very path the settings file needs.
            QVERIFY(QDir(folder).mkpath(blocker));
        } else if (blocker.isEmpty()) {
            // A plain file named config stands where the path needs a folder, so nothing can be
            // created below it.
            QFile file(folder + "/config");
            QVERIFY(file.open(QIODevice::WriteOnly));
            path = folder + "/config/QUILLAN.INI";
        } else {
            if (::geteuid() == 0) {
                QSKIP("root writes into read-only folders");
            }
            // IniPath has already created the folder above; taking away the write permission any
            // earlier would be too soon.
            QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        }
        prompter_.Answer(PromptButton::Ok);
        MidiSettings settings(path, &prompter_);
        // Two writes through the same object both fail, yet only the first may prompt; a second
        // prompt would break the count of 1 below.
        settings.WriteDefaults(NewLink());
        settings.WriteValue(MidiSettings::kMidiIn, 1);
        // Gives the write permission back before the checks, which return on failure, so the
        // temporary folder can still be removed at the end.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(prompter_.Prompts().size(), std::size_t{1});
        QVERIFY(QString::fromStdString(prompter_.Prompts()[0].text).contains(path));
        // The prompter outlives this row, and both the next row's count and
        // SavedSettingsSayNothing rely on an empty list.
        prompter_.ClearPrompts();
        QCOMPARE(prompter_.Pending(), std::size_t{0});
    }

    void SavedSettingsSayNothing() {
        MidiSettings settings(IniPath(), &prompter_);
        settings.WriteDefaults(NewLink());
        QVERIFY(prompter_.Prompts().empty());
        QCOMPARE(settings.ReadText(MidiSettings::kSysExChannel), QString("16"));
    }

    // The environment wins over the file, but only when it says 0 or 1; other text such as "x"
    // leaves the file's choice standing. In the file, 1 turns the timing on, and a missing key or
    // "yes" leaves it off.
    void BuiltInInstrumentAnswersAtOnceUnlessAskedForCableTiming_data() {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QByteArray>("environment");
        QTest::addColumn<bool>("paced");
        const QByteArray asked("[VirtualD10]\nWireTiming=1\n");
        QTest::newRow("default") << QByteArray() << QByteArray() << false;
        QTest::newRow("asked in the file") << asked << QByteArray() << true;
        QTest::newRow("garbage in the file")
            << QByteArray("[VirtualD10]\nWireTiming=yes\n") << QByteArray() << false;
        QTest::newRow("asked in the environment") << QByteArray() << QByteArray("1") << true;
        QTest::newRow("environment turns it off") << asked << QByteArray("0") << false;
        QTest::newRow("other environment text leaves the file") << asked << QByteArray("x") << true;
    }
    void BuiltInInstrumentAnswersAtOnceUnlessAskedForCableTiming() {
        QFETCH(QByteArray, ini);
        QFETCH(QByteArray, environment);
        WriteIni(ini);
        // An empty row means the variable is unset, not set to an empty text. Unsetting it also
        // removes a value inherited from the shell that started the test.
        if (environment.isEmpty()) {
            qunsetenv("VARNOCK_WIRE_TIMING");
        } else {
            qputenv("VARNOCK_WIRE_TIMING", environment);
        }
        const bool paced = BuiltInWireTimingWanted(MidiSettings(IniPath()));
        // The variable belongs to the whole process, so it is cleared before the check, which
        // returns on failure and would leave it to later rows.
        qunsetenv("VARNOCK_WIRE_TIMING");
        QTEST(paced, "paced");
    }

    void PartKeysAreMadeFromTheTemplate() {
        QCOMPARE(MidiSettings::PartKey(1), QString("Part1"));
        QCOMPARE(MidiSettings::PartKey(8), QString("Part8"));
    }

    void ConfigDirComesFromTheEnvironment() {
        qputenv("VARNOCK_CONFIG_DIR", dir_.path().toUtf8());
        QCOMPARE(MidiSettings::DefaultFilePath(), dir_.filePath("QUILLAN.INI"));
        qunsetenv("VARNOCK_CONFIG_DIR");
        // Without the variable the start of the path depends on the user's system, so only its end
        // is compared.
        QVERIFY(MidiSettings::DefaultFilePath().endsWith("/varnock/QUILLAN.INI"));
    }

    // A stored name outranks the stored index. With "Synth B" stored at 1 but now listed at 2, the
    // result is 2. When the name is empty or no longer listed, the stored index comes back
    // unchanged, even -1.
    void ResolveDeviceFollowsTheNameWhenIndicesMoved_data() {
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("expected");
        QTest::newRow("no name stored") << 2 << QString() << 2;
        QTest::newRow("still there") << 1 << QString("UM-ONE") << 1;
        QTest::newRow("moved") << 1 << QString("Synth B") << 2;
        QTest::newRow("gone") << 1 << QString("Unplugged") << 1;
        QTest::newRow("stored index now out of range") << 7 << QString("UM-ONE") << 1;
        QTest::newRow("none chosen") << -1 << QString() << -1;
    }
    void ResolveDeviceFollowsTheNameWhenIndicesMoved() {
        QFETCH(int, stored);
        QFETCH(QString, name);
        const QStringList names{"Virtual D-10", "UM-ONE", "Synth B"};
        QTEST(ResolveDevice(stored, name, names), "expected");
    }

    // A relative program path is taken from the current folder, and the program's own name is
    // replaced by the help file's. A bare name or an empty path therefore gives the current folder
    // itself.
    void HelpFileLiesNextToTheProgram_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("expected");
        QTest::newRow("absolute") << "/opt/varnock/bin/varnock"
                                  << "/home/u"
                                  << "/opt/varnock/bin/QUILLAN.HLP";
        QTest::newRow("relative") << "build/app/varnock"
                                  << "/work/main"
                                  << "/work/main/build/app/QUILLAN.HLP";
        QTest::newRow("dot slash") << "./varnock"
                                   << "/tools"
                                   << "/tools/QUILLAN.HLP";
        QTest::newRow("no directory") << "varnock"
                                      << "/tools"
                                      << "/tools/QUILLAN.HLP";
        QTest::newRow("empty") << ""
                               << "/tools"
                               << "/tools/QUILLAN.HLP";
        // The root folder already ends in a slash, and the result must not get a second one.
        QTest::newRow("root") << "/varnock"
                              << "/tools"
                              << "/QUILLAN.HLP";
        QTest::newRow("current is root") << ""
                                         << "/"
                                         << "/QUILLAN.HLP";
    }
    void HelpFileLiesNextToTheProgram() {
        QFETCH(QString, program);
        QFETCH(QString, current);
        QTEST(BuildHelpFilePath(program, current), "expected");
    }

    // A fake install: the program in usr/bin, started from the folder work.
    void InstalledProgramFindsItsHelpInShare_data() {
        // The path beside the program is tried first, then the share folder reached from the
        // program's real folder. All paths in the rows are relative to the fake root.
        QTest::addColumn<QString>("beside");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QString>("expected");
        const QString bin = "usr/bin/QUILLAN.HLP";
        const QString work = "work/QUILLAN.HLP";
        const QString share = "usr/share/varnock/QUILLAN.HLP";
        QTest::newRow("build tree") << bin << QStringList{bin} << bin;
        QTest::newRow("beside wins") << bin << QStringList{bin, share} << bin;
        QTest::newRow("started by full path") << bin << QStringList{share} << share;
        // Started by bare name, the program's path resolves to the folder work, so only the real
        // program folder, passed separately, leads to share.
        QTest::newRow("started from PATH") << work << QStringList{share} << share;
        QTest::newRow("current folder wins") << work << QStringList{work, share} << work;
        // With no help file anywhere, the path beside the program is still returned, not an empty
        // one.
        QTest::newRow("nowhere") << work << QStringList{} << work;
    }
    void InstalledProgramFindsItsHelpInShare() {
        QFETCH(QString, beside);
        QFETCH(QStringList, present);
        QFETCH(QString, expected);
        QTemporaryDir root;
        const QDir fake(root.path());
        // All three folders exist in every row, so only the presence of the help files decides the
        // result.
        QVERIFY(fake.mkpath("usr/bin") && fake.mkpath("usr/share/varnock") && fake.mkpath("work"));
        // Opening for writing is enough to create each file; it stays empty because only its
        // existence counts.
        for (const QString& help : present) {
            QFile file(fake.filePath(help));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QCOMPARE(FindHelpFile(fake.filePath(beside), fake.filePath("usr/bin")),
                 fake.filePath(expected));
    }
};

QTEST_MAIN(SettingsTest)
#include "SettingsTest.moc"
