// Setup's device lists on the program's JACK backend follow the instrument
// while the dialog is open: varnock-vd10 started, stopped and started again
// as a separate process, and a port pair that comes and goes ten times a
// second.

#include <QComboBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <memory>
#include <thread>
#include <unistd.h>

#include "core/midi/Clock.h"
#include "core/midi/MidiLink.h"
#include "drivers/jack/JackClient.h"
#include "drivers/jack/JackMidiSystem.h"
#include "gui/app/MidiSettings.h"
#include "gui/app/SetupDialog.h"
#include "gui/state/ProgramState.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/JackServer.h"
#include "tests/support/ScriptedPrompter.h"

using namespace varnock;
using namespace varnock::testsupport;

namespace {

namespace fs = std::filesystem;

// The process id keeps the client names of test processes running at the same time apart.
const std::string kPortName = "vd10-setup-" + std::to_string(getpid());
const std::string kOwnClient = "varnock-setup-" + std::to_string(getpid());
const std::string kFlapper = "flapper-" + std::to_string(getpid());
// An upper limit only: the QTRY checks go on as soon as their condition holds.
constexpr int kListTimeoutMs = 5000;

// Called again on each poll of the QTRY checks, so it reads the list as it is at that moment.
QStringList Entries(const QComboBox* list) {
    QStringList entries;
    for (int i = 0; i < list->count(); ++i) {
        entries << list->itemText(i);
    }
    return entries;
}

} // namespace

// Each test function gets a JACK server of its own from init. The MIDI system, link and dialog are
// locals of the test function, so they are gone before cleanup stops the server they used.
class SetupJackTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    std::unique_ptr<JackServer> jack_;

    // Gives null if the child does not report ready within ten seconds, and callers check for that
    // before they wait for its ports. Otherwise the caller owns the process.
    std::unique_ptr<ChildProcess> StartVd10() {
        const fs::path folder = dir_.path().toStdString();
        auto vd10 = std::make_unique<ChildProcess>(
            VARNOCK_VD10, std::vector<std::string>{"--api", "jack", "--port-name", kPortName},
            folder / "vd10.err");
        return vd10->WaitFor("ready\n", 10000) ? std::move(vd10) : nullptr;
    }

  private slots:
    void init() {
        if (!JackServer::Installed()) {
            // A skip in init also skips the test function about to run, so a machine without jackd
            // reports skips and not failures.
            QSKIP("jackd is not installed; tools/install-deps.sh installs jackd2");
        }
        jack_ = std::make_unique<JackServer>();
        QVERIFY2(jack_->Running(), "jackd -d dummy did not start within seconds");
    }
    // Resetting an empty pointer does nothing, so this also holds when init skipped before making
    // a server.
    void cleanup() { jack_.reset(); }

    void TheListsFollowTheInstrumentWhileTheDialogIsOpen() {
        SteadyClock clock;
        JackMidiSystem system(kOwnClient);
        ScriptedPrompter prompter;
        MidiPorts ports;
        MidiLink link(ports, system, clock, prompter);
        ProgramState state;
        MidiSettings settings(dir_.filePath("follow.ini"));
        SetupDialog dialog(nullptr, state, link, settings);
        auto* in = dialog.findChild<QComboBox*>(QString::number(SetupDialog::kMidiInId));
        auto* out = dialog.findChild<QComboBox*>(QString::number(SetupDialog::kMidiOutId));
        // The directions cross over: what the instrument sends out is a MIDI In for the program,
        // so its "out" port is looked for in the input list and its "in" port in the output list.
        const QString source = QString::fromStdString(kPortName + ":out");
        const QString destination = QString::fromStdString(kPortName + ":in");
        // The port must be missing at first, or finding it later would not show that the open
        // dialog noticed the start.
        QVERIFY(!Entries(in).contains(source));

        std::unique_ptr<ChildProcess> vd10 = StartVd10();
        QVERIFY(vd10);
        QTRY_VERIFY_WITH_TIMEOUT(Entries(in).contains(source) && Entries(out).contains(destination),
                                 kListTimeoutMs);
        // Selected so that the stop below takes away the chosen entry and not just one among
        // others.
        in->setCurrentIndex(in->findText(source));
        out->setCurrentIndex(out->findText(destination));

        QCOMPARE(vd10->Stop(SIGTERM), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!Entries(in).contains(source), kListTimeoutMs);
        // The selection becomes empty and does not slide to a neighbouring device, which OK would
        // then store unasked.
        QCOMPARE(in->currentIndex(), -1);

        vd10 = StartVd10();
        QVERIFY(vd10);
        QTRY_VERIFY_WITH_TIMEOUT(Entries(in).contains(source), kListTimeoutMs);
        // The loss cleared the selection, so the port is chosen again before OK.
        in->setCurrentIndex(in->findText(source));
        dialog.show();
        QTest::mouseClick(dialog.findChild<QPushButton*>("1"), Qt::LeftButton);
        QCOMPARE(link.inName, kPortName + ":out");
        // Looks the stored index up in the system, to check that it leads to the same port as the
        // stored name.
        std::string listed;
        system.InputName(link.inDevice, listed);
        QCOMPARE(listed, kPortName + ":out");
        QCOMPARE(vd10->Stop(SIGTERM), 0);
    }

    // Ten comings and goings a second: the lists end as the ports do.
    void APortThatFlapsLeavesTheListsAsItEnds() {
        SteadyClock clock;
        JackMidiSystem system(kOwnClient);
        ScriptedPrompter prompter;
        MidiPorts ports;
        MidiLink link(ports, system, clock, prompter);
        ProgramState state;
        MidiSettings settings(dir_.filePath("flap.ini"));
        SetupDialog dialog(nullptr, state, link, settings);
        auto* in = dialog.findChild<QComboBox*>(QString::number(SetupDialog::kMidiInId));
        const QString flapper = QString::fromStdString(kFlapper + ":out");
        std::unique_ptr<JackClient> client;
        for (int i = 0; i < 20; ++i) {
            int code = 0;
            // Each pass flips the state: with every opening successful, even passes open the
            // client and odd ones close it, so the last pass, i = 19, leaves no port. Two passes
            // of 50 ms make one coming and going, ten a second.
            client = client ? nullptr : JackClient::Open({kFlapper, "", "out", {}}, code);
            // Waits with the event loop running, so the dialog can follow the changes while they
            // happen.
            QTest::qWait(50);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!Entries(in).contains(flapper), kListTimeoutMs);
        // The opposite ending: after the flapping the port comes to stay, and the list must still
        // pick it up.
        int code = 0;
        client = JackClient::Open({kFlapper, "", "out", {}}, code);
        QVERIFY(client);
        QTRY_VERIFY_WITH_TIMEOUT(Entries(in).contains(flapper), kListTimeoutMs);
        // The comings and goings were followed without a prompt to the user.
        QCOMPARE(prompter.Prompts().size(), 0u);
    }
};

QTEST_MAIN(SetupJackTest)
#include "SetupJackTest.moc"
