#pragma once

#include <QWidget>

#include <cstdint>
#include <vector>

#include "core/instrument/VirtualMidiSystem.h"
#include "core/midi/Clock.h"
#include "core/midi/MidiLink.h"
#include "core/synth/SynthMemory.h"
#include "gui/state/ProgramState.h"
#include "tests/support/ScriptedPrompter.h"
#include "tests/support/gui/RecordingMidiSystem.h"

namespace varnock::testsupport {

// One DT1 as it left the MIDI system, checked and taken apart by hand so
// that the tests do not lean on the encoder.
struct DataSetSent {
    SynthAddress address = 0;
    Bytes data;
    bool wellFormed = false;
};
DataSetSent ParseDataSet(const Bytes& message);

// The built-in virtual D-10 (wire timing off) behind the program's real link
// code, with every message that left the MIDI system recorded. The memory
// image is read from the instrument as at start-up, so the editors show
// factory values.
class EditorRig {
  public:
    explicit EditorRig(SynthMode mode = SynthMode::MultiTimbral);
    EditorRig(const EditorRig&) = delete;
    EditorRig& operator=(const EditorRig&) = delete;

    // The long messages sent since the last call.
    std::vector<Bytes> TakeSent();
    // The same, each parsed as a DT1.
    std::vector<DataSetSent> TakeDataSets();
    // The instrument's own byte at address, once it has taken everything sent.
    std::uint8_t InstrumentByte(SynthAddress address);
    // The front panel's mode switch.
    void SwitchInstrument(SynthMode mode);

    SteadyClock clock;
    VirtualMidiSystem instrument;
    RecordingMidiSystem midi{instrument};
    ScriptedPrompter prompter;
    MidiPorts ports;
    MidiLink link{ports, midi, clock, prompter};
    SynthMemory memory;
    ProgramState state;
    QWidget frame; // stands for the main frame: the editors' parent
};

} // namespace varnock::testsupport
