#pragma once

#include <memory>

#include "core/midi/Clock.h"
#include "core/monitor/MessageRing.h"
#include "core/monitor/MonitorMidiSystem.h"
#include "gui/app/EditorCatalog.h"
#include "gui/app/MessageBoxPrompter.h"
#include "gui/app/OverrideCursor.h"

class QWidget;

namespace varnock {

struct Session;
class KeyboardHook;
class MainFrame;
class MidiSystem;
class StartupDialog;
class VirtualD10Device;
class VirtualFrontPanel;

// The application: runs the start-up box (settings, devices, first read),
// makes the main frame, and closes the devices when the frame is gone.
class EditorApp {
  public:
    static constexpr const char* kName = "Varnock";

    // What a run is made of; tests put their own prompter, clock or editors in.
    struct Parts {
        MidiSystem& system;
        Prompter* prompter = nullptr; // default: message boxes
        Clock* clock = nullptr;       // default: the steady clock
        EditorFactory* editors = nullptr;
        // The built-in instrument, device 0 of system; its panel is shown
        // while it is an open device.
        VirtualD10Device* builtIn = nullptr;
    };

    EditorApp(Session& session, const Parts& parts);
    ~EditorApp();

    // The start-up box; false when the program must end without a main window.
    bool Start();
    MainFrame* CreateMainWindow();
    MainFrame* Frame() const { return frame_.get(); }
    VirtualFrontPanel* Panel() const { return panel_.get(); }
    // Closes the devices that are still open.
    void Shutdown();
    // Start, frame, message loop, shutdown; the exit code.
    int Run();

  private:
    void StartupSteps(StartupDialog& box);
    void LoadSettings();
    bool RunFirstSetup(StartupDialog& box);
    void ShowPanelIfOpen();

    Session& session_;
    MessageBoxPrompter boxes_;
    OverrideCursor cursor_;
    SteadyClock steadyClock_;
    // Every message the link sends and takes passes the monitor's tap.
    MessageRing monitorRing_;
    MonitorMidiSystem monitor_;
    EditorCatalog catalog_;
    EditorFactory& editors_;
    VirtualD10Device* builtIn_;
    std::unique_ptr<VirtualFrontPanel> panel_;
    std::unique_ptr<MainFrame> frame_;
    std::unique_ptr<KeyboardHook> keyboardHook_;
    bool quitRequested_ = false;
};

} // namespace varnock
