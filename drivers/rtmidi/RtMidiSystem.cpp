/*
 * Lists MIDI ports and opens them by name through RtMidi, with a fresh RtMidi client for each
 * listing and each open. Listing and opening both build names with PortName, so a listed name can
 * be matched again later, when its index may have changed. Make builds each client with std::cerr
 * muted, and the later work on it runs inside GuardedRtMidi, which returns a code and keeps the
 * reason for the calling thread. A client whose port opened is handed to an InPort or OutPort,
 * which closes it when destroyed.
 */
#include "drivers/rtmidi/RtMidiSystem.h"

#include <RtMidi.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <sstream>
#include <unistd.h>

#include "drivers/rtmidi/RtMidiCall.h"
#include "drivers/rtmidi/SequencerText.h"

#if defined(VARNOCK_HAVE_ALSA)
#include <alsa/asoundlib.h>
#endif

namespace varnock {

namespace {

constexpr const char* kAlsaSequencer = "/dev/snd/seq";
// Stands in when a client could not be made and no reason was recorded, so that the failure still
// has words.
constexpr const char* kSequencerSilent = "The ALSA sequencer does not answer";

#if defined(VARNOCK_HAVE_ALSA)
// Takes the variadic form ALSA's error handler must have, and drops the message.
void SilentAlsa(const char*, int, const char*, int, const char*, ...) {}
#endif

// The driver's own complaints are normal on many machines; the program
// reports failures in its own boxes.
void SilenceDriver() {
#if defined(VARNOCK_HAVE_ALSA)
    // The handler belongs to the whole ALSA library, so it is set once however many systems are
    // made.
    static std::once_flag once;
    std::call_once(once, [] { snd_lib_error_set_handler(SilentAlsa); });
#endif
}

// RtMidi writes construction trouble to std::cerr before it throws. One at
// a time: std::cerr is the whole process's, and restoring it out of order
// would leave it on a dead buffer.
class QuietCerr {
  public:
    QuietCerr() : lock_(mutex_), saved_(std::cerr.rdbuf(sink_.rdbuf())) {}
    // The body runs before the members go, so std::cerr has its own buffer back while sink_ still
    // exists and the lock is still held.
    ~QuietCerr() { std::cerr.rdbuf(saved_); }
    QuietCerr(const QuietCerr&) = delete;
    QuietCerr& operator=(const QuietCerr&) = delete;

  private:
    static inline std::mutex mutex_;
    // Members are built in this order: the lock is held before std::cerr is touched, and sink_
    // exists before its buffer is handed over in saved_'s initialiser.
    std::lock_guard<std::mutex> lock_;
    std::ostringstream sink_;
    std::streambuf* saved_;
};

// The ALSA sequencer where its device is there, else the first other
// system this RtMidi was built with (CoreMIDI, WinMM); never JACK.
RtMidi::Api NativeApi() {
    std::vector<RtMidi::Api> compiled;
    RtMidi::getCompiledApi(compiled);
    // When ALSA is built in but its device is absent, the answer is UNSPECIFIED and the loop below
    // is not reached, so no other system takes its place.
    if (std::find(compiled.begin(), compiled.end(), RtMidi::LINUX_ALSA) != compiled.end()) {
        // This form of exists() reports trouble here instead of throwing; a path that cannot be
        // looked up counts as absent.
        std::error_code ignored;
        return std::filesystem::exists(kAlsaSequencer, ignored) ? RtMidi::LINUX_ALSA
                                                                : RtMidi::UNSPECIFIED;
    }
    for (RtMidi::Api api : compiled) {
        if (api != RtMidi::UNIX_JACK && api != RtMidi::RTMIDI_DUMMY) {
            return api;
        }
    }
    return RtMidi::UNSPECIFIED;
}

// Returns null with the reason's code in code, or a client with code at kNoError. The inner block
// ends the muting of std::cerr as soon as construction is over.
template <typename Midi> std::unique_ptr<Midi> Make(int api, const std::string& client, int& code) {
    std::unique_ptr<Midi> midi;
    {
        QuietCerr quiet;
        code = GuardedRtMidi(
            [&] { midi = std::make_unique<Midi>(static_cast<RtMidi::Api>(api), client); });
    }
    if (code != MidiError::kNoError) {
        return nullptr;
    }
    // Can be set only once the client exists, so construction fails by throwing, while later
    // failures go to RecordRtMidiError.
    midi->setErrorCallback(&RecordRtMidiError, nullptr);
    return midi;
}

// Whether a client is the kernel's (a card's driver, Midi Through), asked
// of the sequencer itself: RtMidi's names do not tell.
class KernelClients {
  public:
#if defined(VARNOCK_HAVE_ALSA)
    // A failed open leaves seq_ null, and Has then answers false: ports are still listed, but
    // named as a program's.
    KernelClients() {
        if (snd_seq_open(&seq_, "default", SND_SEQ_OPEN_DUPLEX, 0) < 0) {
            seq_ = nullptr;
        }
    }
    ~KernelClients() {
        if (seq_ != nullptr) {
            snd_seq_close(seq_);
        }
    }
    bool Has(int client) const {
        snd_seq_client_info_t* info = nullptr;
        snd_seq_client_info_alloca(&info);
        // The tests run in order: the handle must exist, and the -1 that SequencerClient gives for
        // a name without an address is turned away before the sequencer is asked.
        return seq_ != nullptr && client >= 0 &&
               snd_seq_get_any_client_info(seq_, client, info) == 0 &&
               snd_seq_client_info_get_type(info) == SND_SEQ_KERNEL_CLIENT;
    }
#else
    bool Has(int) const {
        return false;
    }
#endif
    // The object owns its sequencer handle; a copy would close it a second time.
    KernelClients(const KernelClients&) = delete;
    KernelClients& operator=(const KernelClients&) = delete;

  private:
#if defined(VARNOCK_HAVE_ALSA)
    snd_seq_t* seq_ = nullptr;
#endif
};

// For a name ending in "14:0", SequencerClient gives 14, Has(14) asks the sequencer about that
// client, and the answer decides whether the client's name is dropped from the text.
template <typename Midi>
std::string PortName(Midi& midi, unsigned index, const KernelClients& kernel) {
    const std::string name = midi.getPortName(index);
    return SequencerPortName(name, kernel.Has(SequencerClient(name)));
}

// False when the system cannot be used at all.
template <typename Midi>
bool AddPorts(int api, const std::string& client, std::vector<std::string>& names) {
    int code = 0;
    const std::unique_ptr<Midi> midi = Make<Midi>(api, client, code);
    if (!midi) {
        return false;
    }
    const KernelClients kernel;
    // The code is ignored on purpose of the return value: only a client that cannot be made counts
    // as no system, and names added before a throw stay in the list.
    GuardedRtMidi([&] {
        const unsigned count = midi->getPortCount();
        for (unsigned i = 0; i < count; ++i) {
            names.push_back(PortName(*midi, i, kernel));
        }
    });
    return true;
}

// In the system's words where it gives any.
std::string SequencerAbsence() {
    // Built before access() is called, so that nothing comes between that call and the reading of
    // errno. The result reads, for example, "no ALSA sequencer (/dev/snd/seq missing)".
    const std::string what = std::string("no ALSA sequencer (") + kAlsaSequencer;
    if (::access(kAlsaSequencer, R_OK | W_OK) != 0) {
        return what +
               (errno == ENOENT ? " missing)" : std::string(": ") + std::strerror(errno) + ")");
    }
    return what + " does not answer)";
}

// The port's index in a fresh client's list: port numbers shift as other
// programs come and go, names do not.
template <typename Midi> int FindPort(Midi& midi, const std::string& name) {
    // Stays -1 when no name matches or the listing throws first. The loop stops at the first
    // match, so the lowest index wins among equal names.
    int found = -1;
    const KernelClients kernel;
    GuardedRtMidi([&] {
        const unsigned count = midi.getPortCount();
        for (unsigned i = 0; i < count && found < 0; ++i) {
            if (PortName(midi, i, kernel) == name) {
                found = static_cast<int>(i);
            }
        }
    });
    return found;
}

// The driver pointer is the MidiInputDriver given to setCallback in OpenInputPort, so that object
// must outlive the open port.
void OnInput(double, std::vector<unsigned char>* message, void* driver) {
    if (message != nullptr) {
        static_cast<MidiInputDriver*>(driver)->Receive(message->data(), message->size());
    }
}

class InPort : public MidiInput {
  public:
    explicit InPort(std::unique_ptr<RtMidiIn> midi) : midi_(std::move(midi)) {}
    ~InPort() override {
        // Guarded because an exception must not leave a destructor. It also clears the thread's
        // last failure, so read LastRtMidiFailure before destroying a port.
        GuardedRtMidi([&] { midi_->closePort(); });
    }

  private:
    std::unique_ptr<RtMidiIn> midi_;
};

class OutPort : public MidiOutput {
  public:
    explicit OutPort(std::unique_ptr<RtMidiOut> midi) : midi_(std::move(midi)) {}
    ~OutPort() override {
        GuardedRtMidi([&] { midi_->closePort(); });
    }
    MidiError::Code Send(std::span<const std::uint8_t> message) override {
        return static_cast<MidiError::Code>(
            GuardedRtMidi([&] { midi_->sendMessage(message.data(), message.size()); }));
    }

  private:
    std::unique_ptr<RtMidiOut> midi_;
};

} // namespace

RtMidiSystem::RtMidiSystem(std::string clientName)
    : clientName_(std::move(clientName)), api_(NativeApi()) {
    // Comes before Refresh so that ALSA is already quiet when this object makes its first client.
    SilenceDriver();
    Refresh();
}

void RtMidiSystem::ListPorts(std::vector<std::string>& inputs, std::vector<std::string>& outputs) {
    unavailable_.clear();
    // Evaluation stops at the first failure: with no system no client is made, and if inputs fail
    // outputs are not tried. Inputs already added stay when only the outputs fail.
    if (api_ == RtMidi::UNSPECIFIED || !AddPorts<RtMidiIn>(api_, clientName_, inputs) ||
        !AddPorts<RtMidiOut>(api_, clientName_, outputs)) {
        unavailable_.push_back(SequencerAbsence());
    }
}

OpenedPort<MidiInput> RtMidiSystem::OpenInputPort(const std::string& name, MidiInputDriver& input) {
    return OpenNamed<RtMidiIn, InPort, MidiInput>(name, [&input](RtMidiIn& midi, unsigned index) {
        midi.ignoreTypes(false, true, true); // keep exclusive, drop clock and sensing
        // Filter and callback are in place before the port opens, so the first message to arrive
        // already passes through both.
        midi.setCallback(&OnInput, &input);
        midi.openPort(index, "in");
    });
}

OpenedPort<MidiOutput> RtMidiSystem::OpenOutputPort(const std::string& name) {
    return OpenNamed<RtMidiOut, OutPort, MidiOutput>(
        name, [](RtMidiOut& midi, unsigned index) { midi.openPort(index, "out"); });
}

template <typename Midi, typename Port, typename Base, typename OpenPort>
OpenedPort<Base> RtMidiSystem::OpenNamed(const std::string& name, OpenPort openPort) {
    int code = 0;
    std::unique_ptr<Midi> midi = Make<Midi>(api_, clientName_, code);
    if (!midi) {
        return OpenedPort<Base>::Failed(code, LastRtMidiFailure().empty() ? kSequencerSilent
                                                                          : LastRtMidiFailure());
    }
    // The index is looked up on the very client that will open it, since it means nothing in
    // another client's list.
    const int index = FindPort(*midi, name);
    if (index < 0) {
        return OpenedPort<Base>::Failed(MidiError::kBadDeviceId, SequencerFailure(true, 0));
    }
    code = GuardedRtMidi([&] { openPort(*midi, static_cast<unsigned>(index)); });
    if (code != MidiError::kNoError) {
        return OpenedPort<Base>::Failed(code, LastRtMidiFailure());
    }
    OpenedPort<Base> opened;
    // Ownership moves only after a successful open; on the earlier returns the unique_ptr destroys
    // the client.
    opened.port = std::make_unique<Port>(std::move(midi));
    return opened;
}

} // namespace varnock
