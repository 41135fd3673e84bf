#pragma once

#include <QString>

#include <memory>

#include "gui/app/EditorCatalog.h"
#include "gui/app/QuestionSettings.h"

class QWidget;

namespace varnock {

struct Session;
class BuiltInSound;
class KeyboardHook;
class MainFrame;
class StartupDialog;
class VirtualD10Device;
class LibraryDrop;
class VirtualFrontPanel;

// The application: runs the start-up box (settings, devices, first read),
// makes the main frame, and closes the devices when the frame is gone.
class EditorApp {
  public:
    static constexpr const char* kName = "Varnock";
    static constexpr const char* kNeedsDeviceText =
        "Varnock needs a MIDI device to work with, so it ends now. Start it again to choose one.";

    // What a run is made of besides the session; tests put their own editors in.
    struct Parts {
        EditorFactory* editors = nullptr;
        // The built-in instrument, device 0 of system; its panel is shown
        // while it is an open device.
        VirtualD10Device* builtIn = nullptr;
        // Its sound, which the panel tells of; null for none.
        BuiltInSound* sound = nullptr;
        // A library file to open in the Open Library dialog once the main
        // window is up; empty for none.
        QString openFile = {};
    };

    EditorApp(Session& session, const Parts& parts);
    ~EditorApp();

    // The start-up box; false when the program must end without a main window.
    bool Start();
    MainFrame* CreateMainWindow();
    MainFrame* Frame() const { return frame_.get(); }
    VirtualFrontPanel* Panel() const { return panel_.get(); }
    // A library file handed over while the program runs: opens the Open
    // Library dialog on it as the file argument does, once no other box is
    // in front; before the main window is up it becomes the file argument.
    void OpenGivenFile(const QString& file);
    // Closes the devices that are still open.
    void Shutdown();
    // Start, frame, message loop, shutdown; the exit code.
    int Run();

  private:
    void StartupSteps(StartupDialog& box);
    void ReadInstrument(StartupDialog& box);
    // The built-in instrument is both the open input and output.
    bool BuiltInInUse() const;
    void LoadSettings();
    bool RunFirstSetup(StartupDialog& box);
    void ShowPanelIfOpen();
    void OpenWhenNothingInFront(const QString& file);

    Session& session_;
    EditorCatalog catalog_;
    EditorFactory& editors_;
    VirtualD10Device* builtIn_;
    BuiltInSound* sound_;
    QuestionSettings questions_;
    QString openFile_;
    std::unique_ptr<VirtualFrontPanel> panel_;
    std::unique_ptr<MainFrame> frame_;
    std::unique_ptr<KeyboardHook> keyboardHook_;
    std::unique_ptr<LibraryDrop> drop_;
    bool quitRequested_ = false;
};

} // namespace varnock
