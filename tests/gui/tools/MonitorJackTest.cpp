// The MIDI monitor window and Morph on the program's own link through the
// JACK backend, with varnock-vd10 as a separate process: what the window
// shows and what the instrument holds are what went over the wire.

#include <QListWidget>
#include <QSlider>
#include <QTest>

#include <filesystem>
#include <unistd.h>

#include "core/midi/Clock.h"
#include "core/midi/MemoryTransfer.h"
#include "core/midi/MidiLink.h"
#include "core/midi/RequestData.h"
#include "core/monitor/MessageRing.h"
#include "core/monitor/MonitorMidiSystem.h"
#include "core/synth/SynthMemory.h"
#include "drivers/jack/JackMidiSystem.h"
#include "gui/toneedit/MorphDialog.h"
#include "gui/tools/MonitorWindow.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/JackServer.h"
#include "tests/support/ScriptedPrompter.h"

using namespace varnock;
using namespace varnock::testsupport;

namespace {

namespace fs = std::filesystem;

// The process id keeps the port and client names, and the directory named after the port, apart
// from those of another run at the same time.
const std::string kPortName = "vd10-monitor-" + std::to_string(getpid());
const std::string kOwnClient = "varnock-monitor-" + std::to_string(getpid());
constexpr int kArea = 2;
constexpr int kToneMemoryI01Line = 7 + 128; // after the other parts' tones and groups a and b

// Matches by prefix, so anything the backend adds after the port name does not matter, and the
// first match wins. The caller must test for -1 before narrowing the index, since as a uint16_t it
// would become 65535.
int FindDevice(MidiSystem& system, bool input) {
    const int count = input ? system.InputCount() : system.OutputCount();
    for (int i = 0; i < count; ++i) {
        std::string name;
        input ? system.InputName(i, name) : system.OutputName(i, name);
        if (name.starts_with(kPortName)) {
            return i;
        }
    }
    return -1;
}

// The rows of the window in direction whose decoded line holds text.
int CountRows(const MonitorModel& model, MessageDirection direction, const QString& text) {
    int count = 0;
    for (int row = 0; row < model.rowCount(); ++row) {
        const MonitorEntry& entry = model.Shown(row);
        count += entry.direction == direction && entry.decoded.contains(text) ? 1 : 0;
    }
    return count;
}

} // namespace

class MonitorJackTest : public QObject {
    Q_OBJECT

  private slots:
    void TheWindowShowsAMorphThatReachesTheInstrument();
};

// The order carries the test: the full read comes before the window is shown, the morph after it,
// and the read back last.
void MonitorJackTest::TheWindowShowsAMorphThatReachesTheInstrument() {
    if (!JackServer::Installed()) {
        QSKIP("jackd is not installed; tools/install-deps.sh installs jackd2");
    }
    // Declared before the instrument process and the program's own JACK client, so that it is
    // destroyed after both.
    const JackServer jack;
    QVERIFY2(jack.Running(), "jackd -d dummy did not start within seconds");
    const fs::path dir = fs::temp_directory_path() / kPortName;
    fs::create_directories(dir);
    ChildProcess vd10(VARNOCK_VD10,
                      {"--api", "jack", "--port-name", kPortName, "--no-timing", "--state",
                       (dir / "state.syx").string()},
                      dir / "vd10.err");
    // The device search below needs the instrument's ports to be there already.
    QVERIFY(vd10.WaitFor("ready\n", 10000));

    SteadyClock clock;
    JackMidiSystem system(kOwnClient);
    MessageRing ring;
    MonitorMidiSystem monitor(system, clock, ring);
    // Keeps the full read below out of the ring, where its messages could upset the exact row
    // counts at the end. Showing the window starts the recording.
    monitor.SetRecording(false);
    ScriptedPrompter prompter;
    MidiPorts ports;
    MidiLink link(ports, monitor, clock, prompter);
    const int in = FindDevice(system, true);
    const int out = FindDevice(system, false);
    QVERIFY(in >= 0 && out >= 0);
    link.inDevice = static_cast<std::uint16_t>(in);
    link.outDevice = static_cast<std::uint16_t>(out);
    QCOMPARE(OpenMidiPorts(link), 0);
    SynthMemory memory;
    QCOMPARE(ReadSynthMemory(link, memory, kReadMultiTimbral, kAllTones), TransferStatus::Done);
    // A copy, because the dialog changes this record in place.
    const ToneRecord a = memory.toneTemps[kArea];

    MonitorWindow window(monitor, memory, prompter);
    window.show();
    {
        MorphDialog dialog(nullptr, link, memory, kArea);
        // Choosing a source makes the dialog fetch that tone, which accounts for the single
        // request and single reply for i01 counted below.
        dialog.findChild<QListWidget*>("morphSource")->setCurrentRow(kToneMemoryI01Line);
        auto* fader = dialog.findChild<QSlider*>("morphFader");
        for (int position : {250, 500, 1000}) {
            fader->setValue(position);
        }
        dialog.accept();
    }
    // Without this check, a morph that did nothing would still pass the comparison with the
    // instrument.
    QVERIFY(memory.toneTemps[kArea] != a);

    ToneRecord held{};
    // Reads into a separate record, so the comparison sets what the instrument holds against what
    // the program believes.
    QCOMPARE(RequestData(link, ToneTempAddress(kArea, 0), kToneRecordSize, held.data(),
                         TimeoutBox::None, false),
             RequestStatus::Done);
    QCOMPARE(held, memory.toneTemps[kArea]);

    window.Drain();
    const MonitorModel& model = window.Model();
    QCOMPARE(CountRows(model, MessageDirection::Out, "RQ1 device 17: Tone memory i01"), 1);
    QCOMPARE(CountRows(model, MessageDirection::In, "DT1 device 17: Tone memory i01"), 1);
    // A lower bound, one data set for each of the three fader positions; the exact number is left
    // open.
    QVERIFY(CountRows(model, MessageDirection::Out, "DT1 device 17: Tone temp 3") >= 3);
    // This one reply belongs to the read back above. Area 2 counts from zero, so the window calls
    // it Tone temp 3.
    QCOMPARE(CountRows(model, MessageDirection::In, "DT1 device 17: Tone temp 3, bytes 0-245"), 1);
    // An empty text is contained in any line, so this counts every row without a direction.
    QCOMPARE(CountRows(model, MessageDirection::None, ""), 0);
    // Had the ring dropped messages, the counts above would prove nothing.
    QCOMPARE(window.Dropped(), std::uint64_t{0});

    CloseInput(monitor, ports.in);
    CloseOutput(monitor, ports.out);
    fs::remove_all(dir);
}

QTEST_MAIN(MonitorJackTest)
#include "MonitorJackTest.moc"
