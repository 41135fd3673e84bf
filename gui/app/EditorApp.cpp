/*
 * Runs the program from start-up to exit. Start shows a box that loads or asks for the settings,
 * opens the MIDI ports, shows the built-in instrument's panel if it is in use and reads the
 * instrument; quitRequested_ carries a refusal from those steps back to the caller.
 * CreateMainWindow must follow a successful Start, as it takes over the panel and the role of
 * fallback owner for message boxes. Shutdown takes the windows down before it closes the ports,
 * and both Run and the destructor call it.
 */
#include "gui/app/EditorApp.h"

#include <QApplication>
#include <QScreen>
#include <QStringList>
#include <QTimer>

#include "core/history/TransferScope.h"
#include "core/instrument/VirtualD10Device.h"
#include "core/instrument/VirtualD10Memory.h"
#include "core/midi/MemoryTransfer.h"
#include "core/midi/MidiSystem.h"
#include "gui/app/LibraryDrop.h"
#include "gui/app/MainFrame.h"
#include "gui/app/Session.h"
#include "gui/app/SetupDialog.h"
#include "gui/app/StartupDialog.h"
#include "gui/app/VirtualFrontPanel.h"
#include "gui/keyboard/KeyboardHook.h"
#include "gui/state/HelpWindow.h"
#include "gui/widgets/ProgressBox.h"
#include "gui/widgets/WindowPlace.h"

namespace varnock {

namespace {

constexpr const char* kPanelPlaceKey = "Panel";
// The built-in instrument is device 0 of both lists.
constexpr int kBuiltInDevice = 0;

// How often a handed-over file looks again whether the box in front has gone.
constexpr int kFrontBoxPollMs = 200;

QStringList DeviceNames(const std::vector<std::string>& devices) {
    QStringList names;
    for (const std::string& name : devices) {
        names.append(QString::fromStdString(name));
    }
    return names;
}

// The stored index, or the index its stored name has moved to.
std::uint16_t Resolved(std::uint16_t stored, const QString& name, const QStringList& names) {
    // 0xFFFF stands for no device and is passed on as -1; a -1 coming back turns into 0xFFFF again
    // in the cast.
    const int index = stored == 0xFFFF ? -1 : stored;
    return static_cast<std::uint16_t>(ResolveDevice(index, name, names));
}

} // namespace

// editors_ refers either to the factory in parts or to this object's own catalog_, so a factory
// passed in must outlive the application object.
EditorApp::EditorApp(Session& session, const Parts& parts)
    : session_(session), catalog_(session), editors_(parts.editors ? *parts.editors : catalog_),
      builtIn_(parts.builtIn), sound_(parts.sound), questions_(session.settings.FilePath()),
      openFile_(parts.openFile) {
    questions_.Apply(session_.state);
    session_.state.auditionPhrase = session_.settings.Audition();
}

EditorApp::~EditorApp() {
    // The session is only referred to and can outlive this object, so its state must not keep the
    // callback.
    session_.state.askingStopped = nullptr;
    Shutdown();
}

bool EditorApp::Start() {
    StartupDialog box([this](StartupDialog& self) { StartupSteps(self); });
    session_.boxes.SetFallbackOwner(&box);
    box.exec();
    // Cleared before box goes out of scope, so no later message box is given a destroyed owner.
    session_.boxes.SetFallbackOwner(nullptr);
    return !quitRequested_;
}

// Each step runs only if none before it asked to quit: settings come first because the ports are
// chosen by them, and the read comes last because it needs open ports.
void EditorApp::StartupSteps(StartupDialog& box) {
    if (session_.settings.IsSetUp()) {
        LoadSettings();
    } else if (!RunFirstSetup(box)) {
        quitRequested_ = true;
    }
    if (!quitRequested_ && OpenMidiPorts(session_.link, &box) != 0) {
        quitRequested_ = true;
    }
    if (!quitRequested_) {
        ShowPanelIfOpen();
    }
    if (!quitRequested_) {
        ReadInstrument(box);
    }
}

// The built-in instrument is read in its own hands, at once; hardware over
// MIDI with the progress box and its Cancel.
void EditorApp::ReadInstrument(StartupDialog& box) {
    // Lives until the method returns, so it covers both the direct read and the one over MIDI.
    const TransferScope transfer(&session_.history);
    MidiLink& link = session_.link;
    // BuiltInInUse comes first because it also rules out a null builtIn_. If the instrument's
    // device ID differs from the link's, the read goes over MIDI as for hardware.
    if (BuiltInInUse() &&
        builtIn_->With([&](const VirtualD10& d10) { return d10.DeviceId() == link.deviceId; })) {
        VirtualD10Memory direct(*builtIn_);
        ReadSynthMemory(link, session_.memory, kReadAll, kAllTones, nullptr, &direct);
        return;
    }
    ProgressBox progress(&box);
    ReadSynthMemory(link, session_.memory, kReadAll, kAllTones, &progress);
}

bool EditorApp::BuiltInInUse() const {
    return builtIn_ != nullptr && session_.link.inDevice == kBuiltInDevice &&
           session_.link.outDevice == kBuiltInDevice;
}

void EditorApp::LoadSettings() {
    MidiLink& link = session_.link;
    MidiSystem& system = link.system;
    // Fills link's device indexes, which Resolved then corrects against the stored names and the
    // devices present now.
    session_.settings.Load(link);
    link.inName = session_.settings.ReadText(MidiSettings::kMidiInName).toStdString();
    link.outName = session_.settings.ReadText(MidiSettings::kMidiOutName).toStdString();
    link.inDevice = Resolved(link.inDevice, session_.settings.ReadText(MidiSettings::kMidiInName),
                             DeviceNames(system.Inputs()));
    link.outDevice =
        Resolved(link.outDevice, session_.settings.ReadText(MidiSettings::kMidiOutName),
                 DeviceNames(system.Outputs()));
}

bool EditorApp::RunFirstSetup(StartupDialog& box) {
    MidiLink& link = session_.link;
    link.deviceId = kDefaultDeviceId;
    link.partChannels = kDefaultPartChannels;
    // Defaults are written before the dialog opens; if the user declines, WriteNotSetUp below
    // marks the settings as not set up.
    session_.settings.WriteDefaults(link);
    SetupDialog setup(&box, session_.state, link, session_.settings);
    if (setup.exec() == QDialog::Accepted) {
        return true;
    }
    // So that the next start asks again.
    session_.settings.WriteNotSetUp();
    link.prompter.Show({kNeedsDeviceText, kName, PromptIcon::Information, PromptButtons::Ok,
                        PromptButton::Ok, &box});
    return false;
}

void EditorApp::ShowPanelIfOpen() {
    const MidiLink& link = session_.link;
    // One of the two devices is enough to show the panel, while BuiltInInUse asks for both.
    if (!builtIn_ || (link.inDevice != kBuiltInDevice && link.outDevice != kBuiltInDevice)) {
        return;
    }
    panel_ = std::make_unique<VirtualFrontPanel>(*builtIn_, session_.settings, sound_);
    // Top right unless the user put it elsewhere before.
    panel_->adjustSize();
    const QRect screen = QApplication::primaryScreen()->availableGeometry();
    panel_->move(screen.right() - panel_->frameGeometry().width(), screen.top());
    (new WindowPlace(panel_.get(), session_.settings.FilePath(), kPanelPlaceKey))->Restore();
    session_.boxes.SetReferredWindow(kWrongModeCaption, panel_.get());
    SetWindowHelp(panel_.get(), VirtualFrontPanel::kHelpContext);
    panel_->show();
}

MainFrame* EditorApp::CreateMainWindow() {
    frame_ = std::make_unique<MainFrame>(session_, editors_);
    // The hook refers to the frame's keyboard, so the frame must be made first and, in Shutdown,
    // destroyed after it.
    keyboardHook_ = std::make_unique<KeyboardHook>(session_.state, *frame_->Keyboard());
    frame_->SetPanel(panel_.get());
    session_.boxes.SetFallbackOwner(frame_.get());
    frame_->SetUp();
    drop_ = std::make_unique<LibraryDrop>([this](const QString& file) { OpenGivenFile(file); });
    // With frame_ set, OpenGivenFile now queues the file instead of storing it again.
    if (!openFile_.isEmpty()) {
        OpenGivenFile(openFile_);
    }
    return frame_.get();
}

void EditorApp::OpenGivenFile(const QString& file) {
    if (!frame_) {
        // Only one file is kept, so a later one replaces an earlier one.
        openFile_ = file;
        return;
    }
    // From the message loop, so the dialog is modal over a shown frame.
    QTimer::singleShot(0, frame_.get(), [this, file] { OpenWhenNothingInFront(file); });
}

// Another modal box in front may be half-way through its own work; the
// dialog waits for it rather than run inside it.
void EditorApp::OpenWhenNothingInFront(const QString& file) {
    if (QApplication::activeModalWidget() != nullptr) {
        // Looks again every 200 ms through a new single-shot timer, leaving the message loop free
        // for the box in front.
        QTimer::singleShot(kFrontBoxPollMs, frame_.get(),
                           [this, file] { OpenWhenNothingInFront(file); });
        return;
    }
    frame_->OpenLibraryFile(file);
}

void EditorApp::Shutdown() {
    // Taken down in reverse of creation: the drop target calls into this object, the hook uses the
    // frame's keyboard, and the frame holds a plain pointer to the panel.
    drop_.reset();
    keyboardHook_.reset();
    frame_.reset();
    panel_.reset();
    MidiLink& link = session_.link;
    // Only open ports are closed, and resetting an empty pointer does nothing, so a second call
    // from the destructor finds little left to do.
    if (link.inPort.open) {
        CloseInput(link.system, link.inPort);
    }
    if (link.outPort.open) {
        CloseOutput(link.system, link.outPort);
    }
}

int EditorApp::Run() {
    if (!Start()) {
        // Closes whatever the start-up steps had opened before they gave up; the exit code is
        // still 0.
        Shutdown();
        return 0;
    }
    CreateMainWindow();
    const int status = QApplication::exec();
    Shutdown();
    return status;
}

} // namespace varnock
