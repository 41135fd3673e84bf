#include "drivers/rtmidi/RtMidiSystem.h"

#include <RtMidi.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <sstream>

#if defined(VARNOCK_HAVE_JACK)
#include <jack/jack.h>
#endif
#if defined(VARNOCK_HAVE_ALSA)
#include <alsa/asoundlib.h>
#endif

#include "core/midi/MidiStreamParser.h"

namespace varnock {

namespace {

constexpr const char* kAlsaSequencer = "/dev/snd/seq";
constexpr std::uint8_t kFirstRealtime = 0xF8;

// Set by RtMidi's error callback on the thread that made the failing call.
thread_local int tLastError = MidiError::kNoError;

int CodeOf(RtMidiError::Type type) {
    switch (type) {
    case RtMidiError::NO_DEVICES_FOUND:
        return MidiError::kNoDevice;
    case RtMidiError::INVALID_DEVICE:
        return MidiError::kBadDeviceId;
    case RtMidiError::MEMORY_ERROR:
        return MidiError::kNoMemory;
    case RtMidiError::INVALID_PARAMETER:
        return MidiError::kInvalidParam;
    case RtMidiError::INVALID_USE:
        return MidiError::kInvalidHandle;
    case RtMidiError::DRIVER_ERROR:
        return MidiError::kNoDriver;
    default:
        return MidiError::kError;
    }
}

void RecordError(RtMidiError::Type type, const std::string&, void*) {
    if (type != RtMidiError::WARNING && type != RtMidiError::DEBUG_WARNING) {
        tLastError = CodeOf(type);
    }
}

#if defined(VARNOCK_HAVE_JACK)
void SilentJack(const char*) {}
#endif
#if defined(VARNOCK_HAVE_ALSA)
void SilentAlsa(const char*, int, const char*, int, const char*, ...) {}
#endif

// The drivers' own complaints (no sequencer device, no JACK server) are
// normal on many machines; the program reports failures in its own boxes.
void SilenceDrivers() {
    static std::once_flag once;
    std::call_once(once, [] {
#if defined(VARNOCK_HAVE_JACK)
        jack_set_error_function(SilentJack);
        jack_set_info_function(SilentJack);
#endif
#if defined(VARNOCK_HAVE_ALSA)
        snd_lib_error_set_handler(SilentAlsa);
#endif
    });
}

// RtMidi writes construction trouble to std::cerr before it throws.
class QuietCerr {
  public:
    QuietCerr() : saved_(std::cerr.rdbuf(sink_.rdbuf())) {}
    ~QuietCerr() { std::cerr.rdbuf(saved_); }
    QuietCerr(const QuietCerr&) = delete;
    QuietCerr& operator=(const QuietCerr&) = delete;

  private:
    std::ostringstream sink_;
    std::streambuf* saved_;
};

template <typename Call> int Guarded(Call call) {
    tLastError = MidiError::kNoError;
    try {
        call();
    } catch (const RtMidiError& e) {
        return CodeOf(e.getType());
    } catch (...) {
        return MidiError::kError;
    }
    return tLastError;
}

// ALSA first, then JACK, then whatever else this RtMidi was built with.
std::vector<RtMidi::Api> Apis() {
    std::vector<RtMidi::Api> compiled;
    RtMidi::getCompiledApi(compiled);
    std::vector<RtMidi::Api> apis;
    const auto has = [&](RtMidi::Api api) {
        return std::find(compiled.begin(), compiled.end(), api) != compiled.end();
    };
    std::error_code ignored;
    if (has(RtMidi::LINUX_ALSA) && std::filesystem::exists(kAlsaSequencer, ignored)) {
        apis.push_back(RtMidi::LINUX_ALSA);
    }
    if (has(RtMidi::UNIX_JACK)) {
        apis.push_back(RtMidi::UNIX_JACK);
    }
    for (RtMidi::Api api : compiled) {
        if (api != RtMidi::LINUX_ALSA && api != RtMidi::UNIX_JACK && api != RtMidi::RTMIDI_DUMMY) {
            apis.push_back(api);
        }
    }
    return apis;
}

template <typename Midi> std::unique_ptr<Midi> Make(int api, const std::string& client, int& code) {
    std::unique_ptr<Midi> midi;
    QuietCerr quiet;
    code = Guarded([&] { midi = std::make_unique<Midi>(static_cast<RtMidi::Api>(api), client); });
    if (code != MidiError::kNoError) {
        return nullptr;
    }
    midi->setErrorCallback(&RecordError, nullptr);
    return midi;
}

template <typename Midi>
void ListPorts(int api, const std::string& client, std::vector<RtMidiSystem::Port>& ports) {
    int code = 0;
    const std::unique_ptr<Midi> midi = Make<Midi>(api, client, code);
    if (!midi) {
        return;
    }
    QuietCerr quiet;
    Guarded([&] {
        const unsigned count = midi->getPortCount();
        for (unsigned i = 0; i < count; ++i) {
            ports.push_back({api, midi->getPortName(i)});
        }
    });
}

// The port's index in a fresh client's list: port numbers shift as other
// programs come and go, names do not.
template <typename Midi> int FindPort(Midi& midi, const std::string& name) {
    int found = -1;
    Guarded([&] {
        const unsigned count = midi.getPortCount();
        for (unsigned i = 0; i < count && found < 0; ++i) {
            if (midi.getPortName(i) == name) {
                found = static_cast<int>(i);
            }
        }
    });
    return found;
}

int Name(const std::vector<RtMidiSystem::Port>& ports, int device, std::string& name) {
    name.clear();
    if (device < 0 || device >= static_cast<int>(ports.size())) {
        return MidiError::kBadDeviceId;
    }
    name = ports[device].name;
    return MidiError::kNoError;
}

void OnInput(double, std::vector<unsigned char>* message, void* driver) {
    if (message != nullptr) {
        static_cast<MidiInputDriver*>(driver)->Receive(message->data(), message->size());
    }
}

} // namespace

RtMidiSystem::RtMidiSystem(Clock& clock, std::string clientName)
    : clientName_(std::move(clientName)), pacer_(clock) {
    SilenceDrivers();
    Refresh();
}

RtMidiSystem::~RtMidiSystem() {
    // Inputs first: their RtMidi objects stop the driver threads.
    for (auto& [handle, input] : openInputs_) {
        input.midi.reset();
    }
}

void RtMidiSystem::Refresh() {
    inputs_.clear();
    outputs_.clear();
    for (RtMidi::Api api : Apis()) {
        ListPorts<RtMidiIn>(api, clientName_, inputs_);
        ListPorts<RtMidiOut>(api, clientName_, outputs_);
    }
}

int RtMidiSystem::InputCount() {
    return static_cast<int>(inputs_.size());
}

int RtMidiSystem::OutputCount() {
    return static_cast<int>(outputs_.size());
}

int RtMidiSystem::InputName(int device, std::string& name) {
    return Name(inputs_, device, name);
}

int RtMidiSystem::OutputName(int device, std::string& name) {
    return Name(outputs_, device, name);
}

int RtMidiSystem::OpenInput(MidiHandle& handle, int device, MidiCallback callback,
                            std::uintptr_t instance) {
    if (device < 0 || device >= InputCount()) {
        return MidiError::kBadDeviceId;
    }
    int code = 0;
    std::unique_ptr<RtMidiIn> midi = Make<RtMidiIn>(inputs_[device].api, clientName_, code);
    if (!midi) {
        return code;
    }
    const int port = FindPort(*midi, inputs_[device].name);
    if (port < 0) {
        return MidiError::kBadDeviceId;
    }
    const MidiHandle h = nextHandle_++;
    auto driver = std::make_unique<MidiInputDriver>(h, callback, instance);
    code = Guarded([&] {
        midi->ignoreTypes(false, true, true); // keep exclusive, drop clock and sensing
        midi->setCallback(&OnInput, driver.get());
        midi->openPort(static_cast<unsigned>(port), "in");
    });
    if (code != MidiError::kNoError) {
        return code;
    }
    openInputs_[h] = Input{std::move(driver), std::move(midi)};
    handle = h;
    return MidiError::kNoError;
}

MidiInputDriver* RtMidiSystem::FindInput(MidiHandle handle) {
    const auto it = openInputs_.find(handle);
    return it == openInputs_.end() ? nullptr : it->second.driver.get();
}

RtMidiOut* RtMidiSystem::FindOutput(MidiHandle handle) {
    const auto it = openOutputs_.find(handle);
    return it == openOutputs_.end() ? nullptr : it->second.get();
}

int RtMidiSystem::CloseInput(MidiHandle handle) {
    const auto it = openInputs_.find(handle);
    if (it == openInputs_.end()) {
        return MidiError::kInvalidHandle;
    }
    const int code = Guarded([&] { it->second.midi->closePort(); });
    it->second.midi.reset();
    openInputs_.erase(it);
    return code;
}

int RtMidiSystem::AddInputBuffer(MidiHandle handle, MidiHeader* header) {
    MidiInputDriver* driver = FindInput(handle);
    return driver ? driver->AddBuffer(header) : MidiError::kInvalidHandle;
}

int RtMidiSystem::StartInput(MidiHandle handle) {
    MidiInputDriver* driver = FindInput(handle);
    if (!driver) {
        return MidiError::kInvalidHandle;
    }
    driver->Start();
    return MidiError::kNoError;
}

int RtMidiSystem::StopInput(MidiHandle handle) {
    MidiInputDriver* driver = FindInput(handle);
    if (!driver) {
        return MidiError::kInvalidHandle;
    }
    driver->Stop();
    return MidiError::kNoError;
}

int RtMidiSystem::ResetInput(MidiHandle handle) {
    MidiInputDriver* driver = FindInput(handle);
    if (!driver) {
        return MidiError::kInvalidHandle;
    }
    driver->Reset();
    return MidiError::kNoError;
}

int RtMidiSystem::OpenOutput(MidiHandle& handle, int device, MidiCallback, std::uintptr_t) {
    if (device < 0 || device >= OutputCount()) {
        return MidiError::kBadDeviceId;
    }
    int code = 0;
    std::unique_ptr<RtMidiOut> midi = Make<RtMidiOut>(outputs_[device].api, clientName_, code);
    if (!midi) {
        return code;
    }
    const int port = FindPort(*midi, outputs_[device].name);
    if (port < 0) {
        return MidiError::kBadDeviceId;
    }
    code = Guarded([&] { midi->openPort(static_cast<unsigned>(port), "out"); });
    if (code != MidiError::kNoError) {
        return code;
    }
    const MidiHandle h = nextHandle_++;
    openOutputs_[h] = std::move(midi);
    handle = h;
    return MidiError::kNoError;
}

int RtMidiSystem::CloseOutput(MidiHandle handle) {
    const auto it = openOutputs_.find(handle);
    if (it == openOutputs_.end()) {
        return MidiError::kInvalidHandle;
    }
    const int code = Guarded([&] { it->second->closePort(); });
    openOutputs_.erase(it);
    return code;
}

int RtMidiSystem::ResetOutput(MidiHandle handle) {
    if (!FindOutput(handle)) {
        return MidiError::kInvalidHandle;
    }
    pacer_.Forget();
    return MidiError::kNoError;
}

int RtMidiSystem::SendLong(MidiHandle handle, MidiHeader* header) {
    RtMidiOut* midi = FindOutput(handle);
    if (!midi) {
        return MidiError::kInvalidHandle;
    }
    if (header == nullptr || header->data == nullptr || header->bufferLength == 0) {
        return MidiError::kInvalidParam;
    }
    const int code = Guarded([&] { midi->sendMessage(header->data, header->bufferLength); });
    if (code == MidiError::kNoError) {
        pacer_.Sent(header, header->bufferLength);
    }
    return code;
}

int RtMidiSystem::ReleaseLong(MidiHandle handle, MidiHeader* header) {
    if (!FindOutput(handle)) {
        return MidiError::kInvalidHandle;
    }
    return pacer_.Release(header);
}

int RtMidiSystem::SendShort(MidiHandle handle, std::uint32_t message) {
    RtMidiOut* midi = FindOutput(handle);
    if (!midi) {
        return MidiError::kInvalidHandle;
    }
    const auto status = static_cast<std::uint8_t>(message & 0xFF);
    const int length = status >= kFirstRealtime ? 1 : ShortMessageLength(status);
    if (length == 0) {
        return MidiError::kInvalidParam;
    }
    const std::uint8_t bytes[3] = {status, static_cast<std::uint8_t>((message >> 8) & 0x7F),
                                   static_cast<std::uint8_t>((message >> 16) & 0x7F)};
    return Guarded([&] { midi->sendMessage(bytes, static_cast<std::size_t>(length)); });
}

std::string RtMidiSystem::ErrorText(int code) {
    switch (code) {
    case MidiError::kNoError:
        return "No error.";
    case MidiError::kBadDeviceId:
        return "The MIDI device is not there (any more).";
    case MidiError::kAllocated:
        return "The MIDI device is in use.";
    case MidiError::kInvalidHandle:
        return "The MIDI device is not open.";
    case MidiError::kNoDriver:
        return "The MIDI driver is not available.";
    case MidiError::kNoMemory:
        return "Not enough memory for the MIDI driver.";
    case MidiError::kInvalidParam:
        return "The MIDI driver refused the message.";
    case MidiError::kStillPlaying:
        return "The message is still being sent.";
    case MidiError::kNoDevice:
        return "No MIDI devices were found.";
    default:
        return "The MIDI driver failed.";
    }
}

} // namespace varnock
