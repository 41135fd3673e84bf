/*
 * Runs the program's start-up on a ShellRig and checks how Setup, the start-up box, the MIDI
 * ports, the first read of the instrument and the main window follow one another, and what lands
 * in QUILLAN.INI. A modal dialog holds up the call that opened it, so a test first arms WhenShown
 * or queues answers in the prompter, then starts the program, and afterwards looks at the session,
 * the file and the recorded prompts. The first test also notes what it saw in flags that begin as
 * the failing answer, so a callback that did not run shows up as a failure.
 */
#include <QComboBox>
#include <QIcon>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include <algorithm>

#include "core/midi/MemoryTransfer.h"
#include "core/midi/SysExMessage.h"
#include "core/synth/MemoryMap.h"
#include "gui/app/MainFrame.h"
#include "gui/app/Platform.h"
#include "gui/app/SetupDialog.h"
#include "gui/app/StartupDialog.h"
#include "gui/app/VirtualFrontPanel.h"
#include "gui/state/CommandIds.h"
#include "gui/state/HelpWindow.h"
#include "tests/support/gui/ShellRig.h"

using namespace varnock;
using namespace varnock::testsupport;

namespace {

// Part3 is absent, and Part8 is 9 where a fresh file gets 7, so a test can tell a value that was
// read from one that was filled in.
constexpr const char* kPartialIni = "[MIDI]\nSysExChannel=16\nMidiIn=0\nMidiOut=0\nPart1=0\n"
                                    "Part2=1\nPart4=3\nPart5=4\nPart6=5\nPart7=6\nPart8=9\n";

// Finds the button by its object name, which in Setup is a number written as text: "1" accepts the
// dialog and "2" cancels it.
void Click(QWidget* dialog, const char* id) {
    QTest::mouseClick(dialog->findChild<QPushButton*>(id), Qt::LeftButton);
}

} // namespace

class StartupTest : public QObject {
    Q_OBJECT

  private slots:
    void FirstStartRunsSetupBeforeAnyDeviceOpensAndWritesAllKeys() {
        // The rig's identifier is 31, the value that Setup stores below, and differs from the
        // default of 16.
        ShellRig rig({.deviceId = 31, .ini = {}});
        bool portsOpenDuringSetup = true;
        bool boxShownDuringSetup = false;
        // Armed before StartUp, because StartUp does not return until Setup has been answered.
        WhenShown<SetupDialog>([&](SetupDialog* setup) {
            portsOpenDuringSetup = rig.session->ports.in.open || rig.session->ports.out.open;
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* box = dynamic_cast<StartupDialog*>(w)) {
                    boxShownDuringSetup = box->isVisible() &&
                                          box->windowTitle() == "Varnock for Linux" &&
                                          box->findChild<QLabel*>() != nullptr;
                }
            }
            // The defaults are already in the file while Setup is still open, before anything has
            // been accepted.
            QCOMPARE(rig.IniValue("SysExChannel"), QString("16"));
            QCOMPARE(rig.IniValue("Part8"), QString("7"));
            // The list shows an identifier one higher than the stored value: entry 15 reads "32",
            // and the file and the link get 31.
            setup->findChild<QComboBox*>("103")->setCurrentIndex(15); // "32"
            Click(setup, "1");
        });
        QVERIFY(rig.StartUp());
        QVERIFY(!portsOpenDuringSetup);
        QVERIFY(boxShownDuringSetup);
        QVERIFY(rig.session->ports.in.open && rig.session->ports.out.open);

        QSettings file(rig.dir.filePath("QUILLAN.INI"), QSettings::IniFormat);
        file.beginGroup("MIDI");
        // Both lists are sorted, so the order of the keys does not matter, but the names must
        // match exactly: five here plus Part1 to Part8 make 13, and a key too many fails just as a
        // missing one does.
        QStringList expected{"MidiIn", "MidiInName", "MidiOut", "MidiOutName", "SysExChannel"};
        for (int k = 1; k <= 8; ++k) {
            expected << QString("Part%1").arg(k);
        }
        expected.sort();
        QStringList keys = file.childKeys();
        keys.sort();
        QCOMPARE(keys, expected);
        QCOMPARE(file.value("SysExChannel").toString(), QString("31"));
        QCOMPARE(file.value("MidiIn").toString(), QString("0"));
        QCOMPARE(file.value("MidiInName").toString(), QString("Virtual D-10"));
        QCOMPARE(file.value("Part3").toString(), QString("2"));
        QCOMPARE(int(rig.session->link.deviceId), 31);
        // The first read reached the instrument under the chosen identifier.
        QVERIFY(rig.prompter.Prompts().empty());
        // Compares the editor's copy with the instrument's own bytes at three offsets of the
        // system area, the last of them well away from its start.
        for (int k : {0, 1, 33}) {
            QCOMPARE(rig.session->memory.systemArea[k], rig.InstrumentByte(kSystemAreaStart + k));
        }
    }

    void StartupBoxCannotBeClosedBeforeItsStepsAreDone() {
        bool stepsRan = false;
        StartupDialog box([&](StartupDialog& self) {
            stepsRan = true;
            QVERIFY(self.isVisible());
        });
        QCOMPARE(box.windowTitle(), QString("Varnock for Linux"));
        // The timer needs a running event loop, so Escape is sent only once exec has begun.
        QTimer::singleShot(0, &box, [&box] { QTest::keyClick(&box, Qt::Key_Escape); });
        box.exec();
        QVERIFY(stepsRan);
        // Escape normally rejects a QDialog. Accepted shows that the box ignored the key and ended
        // by itself after its steps.
        QCOMPARE(box.result(), int(QDialog::Accepted));
    }

    void SetupCancelledOnFirstStartEndsTheProgram() {
        ShellRig rig({.ini = {}});
        WhenShown<SetupDialog>([](SetupDialog* setup) {
            // A choice is made and then cancelled, so that Part8 still reading 7 below shows it
            // was dropped.
            setup->findChild<QComboBox*>("1008")->setCurrentIndex(12);
            Click(setup, "2");
        });
        rig.prompter.Answer(PromptButton::Ok);
        QVERIFY(!rig.StartUp());
        // After the cancel the identifier is 0, not the 16 that the file holds while Setup is
        // open, and no input device has been stored.
        QCOMPARE(rig.IniValue("SysExChannel"), QString("0"));
        QCOMPARE(rig.IniValue("Part8"), QString("7"));
        QVERIFY(rig.IniValue("MidiIn").isEmpty());
        QVERIFY(!rig.session->ports.in.open && !rig.session->ports.out.open);
        QVERIFY(rig.app->Frame() == nullptr);
        QCOMPARE(rig.prompter.Prompts().size(), std::size_t{1});
        const Prompt& box = rig.prompter.Prompts()[0];
        QCOMPARE(box.text, std::string(EditorApp::kNeedsDeviceText));
        QCOMPARE(box.caption, std::string("Varnock"));
        QCOMPARE(box.buttons, PromptButtons::Ok);
    }

    void SetUpFileIsReadWithoutSetupAndMissingKeysReadAsDefaults() {
        ShellRig rig({.ini = kPartialIni});
        QVERIFY(rig.StartUp());
        const MidiLink& link = rig.session->link;
        // A part missing from a file that was set up reads as 0, although a first start writes 2
        // for Part3: the rising part defaults belong to a fresh file, not to a gap in an old one.
        QCOMPARE(int(link.partChannels[2]), 0);
        QCOMPARE(int(link.partChannels[7]), 9);
        QCOMPARE(int(link.deviceId), 16);
        QVERIFY(rig.prompter.Prompts().empty());
        // Nothing is written back when the file was set up.
        QVERIFY(rig.IniValue("Part3").isEmpty());
    }

    void StoredDeviceNameWinsOverAMovedIndex() {
        // Index 1 named the virtual D-10 when Setup ran; it is index 0 now.
        ShellRig rig({.ini = QByteArray(kSetUpIni).replace("MidiIn=0", "MidiIn=1") +
                             "MidiInName=Virtual D-10\n"});
        QVERIFY(rig.StartUp());
        QCOMPARE(int(rig.session->link.inDevice), 0);
        QVERIFY(rig.session->ports.in.open);
    }

    void DeviceThatCannotOpenEndsWithoutMainWindowOnCancel() {
        ShellRig rig({.ini = QByteArray(kSetUpIni).replace("MidiIn=0", "MidiIn=5")});
        // Retry makes a second attempt, which fails the same way and asks again, and Cancel then
        // gives up: two answers, two prompts.
        rig.prompter.Answer({PromptButton::Retry, PromptButton::Cancel});
        QVERIFY(!rig.StartUp());
        QCOMPARE(rig.prompter.Prompts().size(), std::size_t{2});
        const Prompt& box = rig.prompter.Prompts().front();
        QCOMPARE(box.caption, std::string("Varnock"));
        QCOMPARE(box.text, std::string("Cannot open MIDI In device '' (2)"));
        QCOMPARE(box.buttons, PromptButtons::RetryCancel);
        QVERIFY(rig.app->Frame() == nullptr);
        QVERIFY(!rig.session->ports.in.open && !rig.session->ports.out.open);
    }

    // A timer runs each time the read lets events through and notes the
    // progress box over the start-up box, its texts and its Cancel.
    void HardwareIsReadWithProgressAndCancelOverTheBox_data() {
        QTest::addColumn<bool>("builtIn");
        QTest::newRow("hardware") << false;
        QTest::newRow("built-in") << true;
    }
    void HardwareIsReadWithProgressAndCancelOverTheBox() {
        QFETCH(bool, builtIn);
        ShellRig rig({.knownAsBuiltIn = builtIn});
        QStringList seen;
        // Both flags start true and are joined with &&, so a single bad tick is remembered.
        // Whether the progress box appeared at all is judged by the texts in seen.
        bool overTheBox = true;
        bool cancellable = true;
        QTimer watcher;
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
            if (!box) {
                return;
            }
            overTheBox = overTheBox && dynamic_cast<StartupDialog*>(box->parentWidget());
            cancellable = cancellable && box->findChild<QPushButton*>() != nullptr;
            // Many ticks fall under one label, so a text is added only when it differs from the
            // one before.
            if (seen.isEmpty() || seen.back() != box->labelText()) {
                seen.append(box->labelText());
            }
        });
        // A timer with interval 0 fires whenever the event loop gets to run, so it sees the
        // progress box each time the read inside Start processes events.
        watcher.start(0);
        QVERIFY(rig.app->Start());
        watcher.stop();
        const std::vector<Bytes> sent = rig.Recorder().longSent;
        const auto requests = std::count_if(sent.begin(), sent.end(), [](const Bytes& m) {
            // The size test comes first, so that a short message is not read past its end. The
            // byte at index 4 is the command, and RQ1 is a request for data.
            return m.size() > 4 && m[4] == SysExMessage::kRQ1;
        });
        if (builtIn) {
            // Read in the instrument's own hands: nothing to show, nothing sent.
            QVERIFY(seen.isEmpty());
            QCOMPARE(requests, 0);
        } else {
            QVERIFY(overTheBox);
            QVERIFY(cancellable);
            // value(0) gives an empty string when nothing was seen, so the comparison fails
            // instead of reading outside the list.
            QCOMPARE(seen.value(0), QString("Reading system area"));
            QVERIFY(seen.contains("Reading tone memory 23 of 64"));
            QVERIFY(requests > 100);
        }
        QCOMPARE(int(rig.session->memory.systemArea[0]), int(rig.InstrumentByte(kSystemAreaStart)));
        // Everything read; the two-tone flag stays, as the read of all tones covers it.
        QCOMPARE(rig.session->link.unreadAreas & kReadAll, unsigned{ReadTwoToneTemps});
        QCOMPARE(rig.session->link.unreadToneTemps, 0u);
    }

    void FrontPanelShowsWhileTheBuiltInInstrumentIsOpen() {
        ShellRig rig;
        QVERIFY(rig.StartUp());
        VirtualFrontPanel* panel = rig.app->Panel();
        QVERIFY(panel && panel->isVisible());
        QCOMPARE(panel->windowTitle(), QString("Virtual D-10"));
        QVERIFY(panel->LcdText().startsWith("1 "));
        rig.app->Shutdown();
        // Shutdown takes the panel away, so the local pointer must not be used from here on.
        QVERIFY(rig.app->Panel() == nullptr);
        QVERIFY(!rig.session->ports.in.open && !rig.session->ports.out.open);
    }

    // A window manager shows the window's own icon: every window has the logo.
    void EveryWindowShowsTheLogoAsItsIcon() {
        ShellRig rig;
        QVERIFY(rig.StartUp());
        const QImage logo = QIcon(kLogoResource).pixmap(32).toImage();
        // Without this check a missing logo would pass unnoticed: a null image equals the null
        // image of a window that has no icon.
        QVERIFY(!logo.isNull());
        HelpWindow helpWindow; // the program's own, as it makes it
        rig.session->state.help = &helpWindow;
        rig.Frame().Command(CommandId::kHelpIndex);
        QStringList plain;
        bool help = false;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (!window->isVisible()) {
                continue;
            }
            help = help || dynamic_cast<HelpWindow*>(window) != nullptr;
            if (window->windowIcon().pixmap(32).toImage() != logo) {
                // Failing windows are collected by class and title, so that one run names them
                // all.
                plain << window->metaObject()->className() + QString(" ") + window->windowTitle();
            }
        }
        // Proves that the help window was open and among those compared, since hidden windows are
        // skipped.
        QVERIFY(help);
        QVERIFY(rig.app->Panel()->isVisible());
        QVERIFY2(plain.isEmpty(), qPrintable(plain.join(", ")));
    }
};

// The test class is declared in this source file, so the output of moc for it has to be included
// after the declaration.
QTEST_MAIN(StartupTest)
#include "StartupTest.moc"
