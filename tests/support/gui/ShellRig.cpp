/*
 * Assembles the whole application on a virtual instrument, each layer built on the one before:
 * settings file, instrument, recorder, session, optional probe editors, application. The
 * constructor only builds; StartUp() runs the start-up and creates the main window. Messages pass
 * through an output queue and then the instrument, so the methods that look at results first wait
 * for one or both.
 */
#include "tests/support/gui/ShellRig.h"

#include <QFile>
#include <QSettings>

#include "core/instrument/VirtualD10.h"
#include "core/midi/Snapshot.h"
#include "gui/app/MainFrame.h"
#include "gui/app/Resources.h"
#include "gui/state/CommandIds.h"

namespace varnock::testsupport {

namespace {

std::unique_ptr<Snapshot> SnapshotOf(Session& session, EditorKind kind, int n) {
    switch (kind) {
    case EditorKind::Patch:
        return std::make_unique<PerformanceSnapshot>(session.link, session.memory);
    case EditorKind::ToneEdit:
        return std::make_unique<ToneSnapshot>(session.link, session.memory, n);
    default:
        return std::make_unique<MultiSnapshot>(session.link, session.memory);
    }
}

} // namespace

ProbeEditor::ProbeEditor(QWidget* frame, Session& session, EditorKind editorKind, int number)
    : EditorWindow(frame, session.state, 1000 + static_cast<int>(editorKind)), kind(editorKind),
      n(number) {
    resize(400, 300);
    // The snapshot is chosen from kind and n, which the initializer list has already set.
    SetSnapshot(SnapshotOf(session, kind, n));
}

bool ProbeEditor::EditorCommand(int command) {
    commands.push_back(command);
    return true;
}

EditorWindow* ProbeEditors::Make(EditorKind kind, int n, QWidget* frame) {
    return new ProbeEditor(frame, session_, kind, n);
}

ShellRig::ShellRig(const Options& options) {
    LoadResources();
    const QString iniPath = dir.filePath("QUILLAN.INI");
    // The block closes the file before the settings are read from it below. With an empty ini
    // nothing is written, and the program starts without a settings file.
    if (!options.ini.isEmpty()) {
        QFile file(iniPath);
        file.open(QIODevice::WriteOnly);
        file.write(options.ini);
    }
    VirtualMidiOptions midi;
    midi.instrument.mode =
        options.modeFromSettings ? MidiSettings(iniPath).BuiltInMode() : options.mode;
    midi.instrument.deviceId = options.deviceId;
    midi.instrument.patchAreaPresent = options.patchAreaPresent;
    midi.timing.enabled = false;
    instrument = std::make_unique<VirtualMidiSystem>(midi, clock);
    recorder = std::make_unique<RecordingMidiSystem>(*instrument);
    // A null prompter leaves the session to use real message boxes.
    session = std::make_unique<Session>(iniPath, *recorder, clock,
                                        options.scriptedBoxes ? &prompter : nullptr);
    if (options.probeEditors) {
        probes = std::make_unique<ProbeEditors>(*session);
    }
    app = std::make_unique<EditorApp>(
        *session,
        EditorApp::Parts{.editors = probes.get(),
                         .builtIn = options.knownAsBuiltIn ? &instrument->Device() : nullptr,
                         .openFile = options.openFile});
}

ShellRig::~ShellRig() {
    // The application goes first, while the session, editor factory and instrument it was given
    // still exist.
    app.reset();
}

bool ShellRig::StartUp() {
    // When the start-up ends the program there is no main window, so Frame() may only be used
    // after this has returned true.
    if (!app->Start()) {
        return false;
    }
    app->CreateMainWindow();
    return true;
}

MainFrame& ShellRig::Frame() const {
    return *app->Frame();
}

SynthMode ShellRig::InstrumentMode() {
    return instrument->Device().With([](VirtualD10& d) { return d.Mode(); });
}

void ShellRig::SetInstrumentMode(SynthMode mode) {
    instrument->Device().With([&](VirtualD10& d) { d.SetMode(mode); });
}

void ShellRig::Settle() {
    // The order matters: the instrument can be idle while messages still wait in the output queue,
    // so the queue is emptied first.
    WaitPlayed(session->link);
    instrument->Device().WaitIdle();
}

std::uint8_t ShellRig::InstrumentByte(SynthAddress address) {
    Settle();
    return instrument->Device().With([&](VirtualD10& d) {
        const auto bytes = d.Memory().Range(address, 1);
        // An address outside the instrument's memory gives 0xFF, which no 7-bit data byte can
        // equal.
        return bytes.empty() ? std::uint8_t{0xFF} : bytes[0];
    });
}

RecordingMidiSystem& ShellRig::Recorder() {
    WaitPlayed(session->link);
    return *recorder;
}

QString ShellRig::IniValue(const QString& key) const {
    QSettings file(dir.filePath("QUILLAN.INI"), QSettings::IniFormat);
    // The key is given without its group: "MidiIn" looks up "MIDI/MidiIn", which is "0" in
    // kSetUpIni. A missing key gives an empty string.
    return file.value("MIDI/" + key).toString();
}

} // namespace varnock::testsupport
