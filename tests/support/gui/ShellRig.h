#pragma once

#include <QApplication>
#include <QByteArray>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

#include "core/instrument/VirtualMidiSystem.h"
#include "core/midi/Clock.h"
#include "gui/app/EditorApp.h"
#include "gui/app/EditorFactory.h"
#include "gui/app/Session.h"
#include "gui/state/EditorWindow.h"
#include "tests/support/ScriptedPrompter.h"
#include "tests/support/gui/RecordingMidiSystem.h"

namespace varnock::testsupport {

// A settings file as Setup leaves it, on the virtual D-10.
constexpr const char* kSetUpIni = "[MIDI]\nMidiIn=0\nMidiOut=0\nSysExChannel=16\nPart1=0\n"
                                  "Part2=1\nPart3=2\nPart4=3\nPart5=4\nPart6=5\nPart7=6\nPart8=7\n";

// An editor for the frame's own logic: it owns the snapshot its kind owns
// in the program and counts its refreshes.
class ProbeEditor : public EditorWindow {
  public:
    ProbeEditor(QWidget* frame, Session& session, EditorKind editorKind, int number);
    void RefreshAll() override { ++refreshes; }
    bool EditorCommand(int command) override;

    EditorKind kind;
    int n;
    int refreshes = 0;
    std::vector<int> commands;
};

class ProbeEditors : public EditorFactory {
  public:
    explicit ProbeEditors(Session& session) : session_(session) {}
    bool Has(EditorKind) const override { return true; }
    EditorWindow* Make(EditorKind kind, int n, QWidget* frame) override;

  private:
    Session& session_;
};

// The application on the built-in virtual D-10 (no wire timing), with its
// settings in a directory of its own and every message it sends recorded.
// scriptedBoxes false: real message boxes.
class ShellRig {
  public:
    struct Options {
        SynthMode mode = SynthMode::MultiTimbral;
        std::uint8_t deviceId = kDefaultDeviceId; // the instrument's
        bool patchAreaPresent = true;
        QByteArray ini = kSetUpIni; // empty: no settings file
        bool scriptedBoxes = true;
        bool probeEditors = false;
        QString openFile = {}; // the program's file argument
        // The instrument's mode from the settings file, as the program reads it, not from mode.
        bool modeFromSettings = false;
        // false: the program takes the instrument for hardware on a cable.
        bool knownAsBuiltIn = true;
    };

    explicit ShellRig(const Options& options);
    ShellRig() : ShellRig(Options{}) {}
    ~ShellRig();

    // The start-up box, then the frame unless start-up ended the program.
    bool StartUp();
    MainFrame& Frame() const;
    SynthMode InstrumentMode();
    void SetInstrumentMode(SynthMode mode);
    // Returns once everything sent so far is in the instrument.
    void Settle();
    // The instrument's own byte, once everything sent so far is taken.
    std::uint8_t InstrumentByte(SynthAddress address);
    // The record of what went out, once the output queue has handed it all over.
    RecordingMidiSystem& Recorder();
    QString IniValue(const QString& key) const;

    QTemporaryDir dir;
    SteadyClock clock;
    ScriptedPrompter prompter;
    std::unique_ptr<VirtualMidiSystem> instrument;
    std::unique_ptr<RecordingMidiSystem> recorder;
    std::unique_ptr<Session> session;
    std::unique_ptr<ProbeEditors> probes;
    std::unique_ptr<EditorApp> app;
};

// Runs act on the first visible top-level T from within the modal loop the
// test is about to enter; gives up after three seconds, or when owner goes:
// a watch for a window that must never come ends with what act refers to.
template <typename T> void WhenShown(std::function<void(T*)> act, QObject* owner = nullptr) {
    auto* timer = new QTimer(owner);
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, act] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* found = dynamic_cast<T*>(widget); found && found->isVisible()) {
                timer->stop();
                timer->deleteLater();
                act(found);
                return;
            }
        }
        if (++*tries > 300) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start(10);
}

} // namespace varnock::testsupport
