// The editor as the program builds it, on the machine's own MIDI devices,
// chosen in its settings as a VirMIDI port with varnock-vd10 behind the
// port's raw device: it starts, reads the instrument and a slider's DT1
// reaches it. Runs inside tools/alsa-vm.sh's machine.

#include <QFile>
#include <QTest>

#include <filesystem>
#include <unistd.h>

#include "core/instrument/VirtualMidiSystem.h"
#include "core/midi/Clock.h"
#include "core/midi/MidiLink.h"
#include "core/midi/RequestData.h"
#include "drivers/host/CombinedMidiSystem.h"
#include "drivers/host/HostMidiSystem.h"
#include "gui/app/EditorApp.h"
#include "gui/app/MainFrame.h"
#include "gui/app/Resources.h"
#include "gui/app/Session.h"
#include "gui/controls/ParamSlider.h"
#include "gui/state/EditorWindow.h"
#include "tests/alsa/KernelMidi.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/ScriptedPrompter.h"

using namespace varnock;
using namespace varnock::testsupport;

namespace {

namespace fs = std::filesystem;

constexpr int kPort = 2;
constexpr SynthAddress kSystemArea = 0x100000;

// Returns the device's index in the list of the system passed in, or -1; name is set only on a
// match. The same port can have another index in another system.
int FindDevice(MidiSystem& system, bool input, QString& name) {
    const int count = input ? system.InputCount() : system.OutputCount();
    for (int i = 0; i < count; ++i) {
        std::string listed;
        input ? system.InputName(i, listed) : system.OutputName(i, listed);
        if (listed.ends_with(" " + VirMidiPort(kPort))) {
            name = QString::fromStdString(listed);
            return i;
        }
    }
    return -1;
}

// varnock-vd10's log line of a message it received that begins with bytes.
QString Received(const std::vector<std::uint8_t>& bytes) {
    QString line = "<";
    for (std::uint8_t b : bytes) {
        // Padded to two digits: F0 and 0A give "< F0 0A".
        line += QString(" %1").arg(b, 2, 16, QChar('0')).toUpper();
    }
    return line;
}

} // namespace

class AlsaGuiTest : public QObject {
    Q_OBJECT

  private slots:
    void TheEditorWorksTheInstrumentBehindAVirMidiPort();
};

// Seeds two system bytes over a plain link, starts the editor from an INI naming the same ports,
// and then follows one slider step back out to the instrument.
void AlsaGuiTest::TheEditorWorksTheInstrumentBehindAVirMidiPort() {
    QVERIFY2(fs::exists("/dev/snd/seq") && fs::exists(VirMidiDevice(kPort)),
             "no ALSA sequencer with snd-virmidi here: this test runs inside tools/alsa-vm.sh's "
             "virtual machine (ctest -L alsa)");
    const fs::path dir =
        fs::temp_directory_path() / ("varnock-alsa-gui-" + std::to_string(getpid()));
    fs::create_directories(dir);
    ChildProcess vd10(VARNOCK_VD10, {"--rawmidi", VirMidiDevice(kPort), "--verbose"},
                      dir / "vd10.err");
    QVERIFY(vd10.WaitFor("ready\n", 20000));

    SteadyClock clock;
    HostMidiSystem hardware;
    VirtualMidiOptions options;
    options.timing.enabled = false;
    VirtualMidiSystem builtIn(options, clock);
    CombinedMidiSystem system(builtIn, hardware);
    QString inName;
    QString outName;
    const int in = FindDevice(system, true, inName);
    const int out = FindDevice(system, false, outName);
    // Index 0 is refused along with -1: the hardware numbers below are these less one, and 0 would
    // wrap to 65535 in the cast.
    QVERIFY(in > 0 && out > 0);

    // Something of its own in the instrument, for the editor to read.
    ScriptedPrompter prompter;
    const std::uint8_t changed[2] = {2, 7};
    {
        MidiPorts ports;
        MidiLink link(ports, hardware, clock, prompter);
        // This link sits on hardware alone, whose list lacks the built-in entry at the front of
        // the combined one: combined 3 is hardware 2.
        link.inDevice = static_cast<std::uint16_t>(in - 1);
        link.outDevice = static_cast<std::uint16_t>(out - 1);
        QCOMPARE(OpenMidiPorts(link), 0);
        QCOMPARE(SendData(link, kSystemArea + 1, changed, 2), 0);
        // Both ports are closed before the editor opens its own on the same devices.
        CloseInput(hardware, ports.in);
        CloseOutput(hardware, ports.out);
    }

    const QString ini = QString::fromStdString((dir / "QUILLAN.INI").string());
    {
        // The block's end closes the file, so the text is on disk before Session is given its
        // path.
        QFile file(ini);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QString("[MIDI]\nMidiIn=%1\nMidiInName=%2\nMidiOut=%3\nMidiOutName=%4\n"
                           "SysExChannel=16\nPart1=0\nPart2=1\nPart3=2\nPart4=3\nPart5=4\n"
                           "Part6=5\nPart7=6\nPart8=7\n")
                       .arg(in)
                       .arg(inName)
                       .arg(out)
                       .arg(outName)
                       .toUtf8());
    }
    LoadResources();
    Session session(ini, system, clock, &prompter);
    EditorApp app(session, {.builtIn = &builtIn.Device()});
    QVERIFY(app.Start());
    app.CreateMainWindow();
    QCOMPARE(session.link.inDevice, static_cast<std::uint16_t>(in));
    QCOMPARE(session.link.outDevice, static_cast<std::uint16_t>(out));
    // Offsets 1 and 2 from kSystemArea, where SendData put 2 and 7.
    QCOMPARE(session.memory.systemArea[1], changed[0]);
    QCOMPARE(session.memory.systemArea[2], changed[1]);

    auto* slider = app.Frame()->Editor()->findChild<ParamSlider*>();
    QVERIFY(slider);
    const std::uint8_t before = *slider->Byte();
    slider->setFocus();
    // Steps away from the low end when below 2 and down otherwise, so a slider resting at its
    // maximum still changes.
    QTest::keyClick(slider, before < 2 ? Qt::Key_Right : Qt::Key_Left);
    // Runs the event loop for 20 ms, which a plain sleep would not do.
    QTest::qWait(20);
    const std::uint8_t after = *slider->Byte();
    QVERIFY(after != before);
    WaitPlayed(session.link);

    // 0xFF cannot be a MIDI data byte, so it never passes for an answer.
    std::uint8_t held = 0xFF;
    // Asks the instrument itself, since the slider's byte shows only the editor's side.
    QCOMPARE(RequestData(session.link, slider->Address(), 1, &held, TimeoutBox::None, false),
             RequestStatus::Done);
    QCOMPARE(held, after);
    const SynthAddress a = slider->Address();
    // The address goes out high byte first: 0x100001 becomes 10 00 01. Checksum and F7 are left
    // out, as the search needs only the start of the logged message.
    const std::vector<std::uint8_t> dt1{0xF0,
                                        0x41,
                                        0x10,
                                        0x16,
                                        0x12,
                                        static_cast<std::uint8_t>(a >> 16),
                                        static_cast<std::uint8_t>(a >> 8),
                                        static_cast<std::uint8_t>(a),
                                        after};
    QVERIFY2(QString::fromStdString(vd10.Output()).contains(Received(dt1)),
             qPrintable(Received(dt1)));
    // The seeding link and the session share this prompter, so a box from either fails here.
    QVERIFY(prompter.Prompts().empty());
    // A failed check returns earlier, which leaves the INI and vd10.err in place to look at.
    fs::remove_all(dir);
}

QTEST_MAIN(AlsaGuiTest)
#include "AlsaGuiTest.moc"
