// Saves a picture of the System, Patch, Timbre and Tone edit windows as they look on the
// built-in virtual D-10's factory data: tools/editor-screenshots.sh runs it
// under Xvfb at each screen scale.

#include <QApplication>
#include <QDir>
#include <QThread>

#include <functional>
#include <memory>

#include "core/instrument/VirtualMidiSystem.h"
#include "core/midi/Clock.h"
#include "core/midi/MemoryTransfer.h"
#include "core/midi/MidiLink.h"
#include "core/synth/SynthMemory.h"
#include "core/tone/PartialClipboard.h"
#include "gui/app/MessageBoxPrompter.h"
#include "gui/editors/PatchWindow.h"
#include "gui/editors/SystemWindow.h"
#include "gui/editors/TimbreWindow.h"
#include "gui/state/ProgramState.h"
#include "gui/toneedit/ToneEditWindow.h"

using namespace varnock;

namespace {

using MakeWindow = std::function<EditorWindow*(SynthMemory&, MidiLink&, ProgramState&)>;

// Takes one picture from an instrument and memory of its own, so no window sees another's edits.
// Returns false if the ports don't open, the memory can't be read or the file can't be written.
bool Shoot(const QString& path, SynthMode mode, const MakeWindow& make) {
    SteadyClock clock;
    VirtualMidiOptions options;
    options.instrument.mode = mode;
    options.timing.enabled = false;
    VirtualMidiSystem instrument(options, clock);
    MessageBoxPrompter prompter;
    MidiPorts ports;
    MidiLink link(ports, instrument, clock, prompter);
    SynthMemory memory;
    ProgramState state;
    // OpenMidiPorts returns 0 on success, and the read is tried only after that.
    if (OpenMidiPorts(link) != 0 ||
        ReadSynthMemory(link, memory, kReadAll, kAllTones) != TransferStatus::Done) {
        return false;
    }
    // The window has no parent, so this pointer owns it. Declared last, it is destroyed first,
    // while the memory, link and state it was given still exist.
    std::unique_ptr<EditorWindow> window(make(memory, link, state));
    window->setWindowTitle(window->objectName());
    window->show();
    // Let the posted set-up run and the window paint.
    for (int i = 0; i < 20; ++i) {
        // Twenty rounds with 10 ms of sleep leave at least 200 ms.
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
    // The image format follows from the file name's ending, here .png.
    const bool saved = window->grab().save(path);
    CloseOutput(instrument, ports.out);
    CloseInput(instrument, ports.in);
    return saved;
}

} // namespace

// Takes an output folder, by default the current one, and a suffix for the file names: "-2x" gives
// system-2x.png.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath());
    const QString suffix = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    bool ok = Shoot(out.filePath("system" + suffix + ".png"), SynthMode::MultiTimbral,
                    [](SynthMemory& m, MidiLink& l, ProgramState& s) {
                        return new SystemWindow(nullptr, m, l, s);
                    });
    // Using &= instead of && lets the remaining pictures be taken after one has failed, while the
    // exit code still reports the failure.
    ok &= Shoot(out.filePath("patch" + suffix + ".png"), SynthMode::Performance,
                [](SynthMemory& m, MidiLink& l, ProgramState& s) {
                    return new PatchWindow(nullptr, m, l, s);
                });
    ok &= Shoot(out.filePath("timbre" + suffix + ".png"), SynthMode::MultiTimbral,
                [](SynthMemory& m, MidiLink& l, ProgramState& s) {
                    return new TimbreWindow(nullptr, m, l, s, 2);
                });
    // Lives in main because the handler below captures it by reference and hands it to the window.
    PartialClipboard clipboard;
    ok &= Shoot(out.filePath("toneedit" + suffix + ".png"), SynthMode::MultiTimbral,
                [&clipboard](SynthMemory& m, MidiLink& l, ProgramState& s) {
                    return new ToneEditWindow(nullptr, m, l, s, clipboard, 0);
                });
    return ok ? 0 : 1;
}
