#include "gui/app/EditorApp.h"

#include <QApplication>
#include <QScreen>
#include <QStringList>

#include "gui/app/MainFrame.h"
#include "gui/app/Session.h"
#include "gui/app/SetupDialog.h"
#include "gui/app/StartupDialog.h"
#include "gui/app/VirtualFrontPanel.h"
#include "gui/keyboard/KeyboardHook.h"
#include "core/midi/MemoryTransfer.h"
#include "core/midi/MidiSystem.h"

namespace varnock {

namespace {

using NameOf = int (MidiSystem::*)(int, std::string&);

QStringList DeviceNames(MidiSystem& system, int count, NameOf name) {
    QStringList names;
    std::string text;
    for (int i = 0; i < count; ++i) {
        (system.*name)(i, text);
        names.append(QString::fromStdString(text));
    }
    return names;
}

// The stored index, or the index its stored name has moved to.
std::uint16_t Resolved(std::uint16_t stored, const QString& name, const QStringList& names) {
    const int index = stored == 0xFFFF ? -1 : stored;
    return static_cast<std::uint16_t>(ResolveDevice(index, name, names));
}

} // namespace

EditorApp::EditorApp(Session& session, const Parts& parts)
    : session(session), catalog(session), editors(parts.editors ? *parts.editors : catalog),
      builtIn(parts.builtIn) {
    MidiLink& link = session.link;
    link.system = &parts.system;
    link.prompter = parts.prompter ? parts.prompter : &boxes;
    link.clock = parts.clock ? parts.clock : &steadyClock;
    link.busyCursor = &cursor;
}

EditorApp::~EditorApp() {
    Shutdown();
}

bool EditorApp::Start() {
    StartupDialog box([this](StartupDialog& self) { StartupSteps(self); });
    boxes.SetFallbackOwner(&box);
    box.exec();
    boxes.SetFallbackOwner(nullptr);
    return !quitRequested;
}

void EditorApp::StartupSteps(StartupDialog& box) {
    if (session.settings.IsSetUp())
        LoadSettings();
    else if (!RunFirstSetup(box))
        quitRequested = true;
    if (!quitRequested && OpenMidiPorts(session.link, session.ports, &box) != 0)
        quitRequested = true;
    if (!quitRequested)
        ShowPanelIfOpen();
    if (!quitRequested)
        ReadSynthMemory(session.link, session.memory, kReadAll, kAllTones);
}

void EditorApp::LoadSettings() {
    MidiLink& link = session.link;
    MidiSystem& system = *link.system;
    session.settings.Load(link);
    link.inDevice = Resolved(link.inDevice, session.settings.ReadText(MidiSettings::kMidiInName),
                             DeviceNames(system, system.InputCount(), &MidiSystem::InputName));
    link.outDevice = Resolved(link.outDevice, session.settings.ReadText(MidiSettings::kMidiOutName),
                              DeviceNames(system, system.OutputCount(), &MidiSystem::OutputName));
}

bool EditorApp::RunFirstSetup(StartupDialog& box) {
    MidiLink& link = session.link;
    const MidiLink defaults;
    link.deviceId = defaults.deviceId;
    link.partChannels = defaults.partChannels;
    session.settings.WriteDefaults(link);
    SetupDialog setup(&box, session.state, link, session.settings);
    if (setup.exec() == QDialog::Accepted)
        return true;
    // So that the next start asks again.
    session.settings.WriteNotSetUp();
    return false;
}

void EditorApp::ShowPanelIfOpen() {
    constexpr int kBuiltInDevice = 0;
    const MidiLink& link = session.link;
    if (!builtIn || (link.inDevice != kBuiltInDevice && link.outDevice != kBuiltInDevice))
        return;
    panel = std::make_unique<VirtualFrontPanel>(*builtIn);
    const QRect screen = QApplication::primaryScreen()->availableGeometry();
    panel->move(screen.right() - panel->frameGeometry().width(), screen.top());
    panel->show();
}

MainFrame* EditorApp::CreateMainWindow() {
    frame = std::make_unique<MainFrame>(session, editors);
    keyboardHook = std::make_unique<KeyboardHook>(session.state, *frame);
    boxes.SetFallbackOwner(frame.get());
    frame->SetUp();
    return frame.get();
}

void EditorApp::Shutdown() {
    keyboardHook.reset();
    frame.reset();
    panel.reset();
    MidiLink& link = session.link;
    if (session.ports.in.open)
        CloseInput(*link.system, session.ports.in);
    if (session.ports.out.open)
        CloseOutput(*link.system, session.ports.out);
}

int EditorApp::Run() {
    if (!Start()) {
        Shutdown();
        return 0;
    }
    CreateMainWindow();
    const int status = QApplication::exec();
    Shutdown();
    return status;
}

} // namespace varnock
