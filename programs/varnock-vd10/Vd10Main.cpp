// varnock-vd10: the virtual D-10 as a program of its own on MIDI ports.

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <pthread.h>
#include <string>
#include <unistd.h>

#include "core/instrument/StateKeeper.h"
#include "core/instrument/VirtualD10Device.h"
#include "core/midi/Clock.h"
#include "drivers/audio/LiveSound.h"
#include "programs/varnock-vd10/Vd10Options.h"
#include "programs/varnock-vd10/VirtualPorts.h"

namespace varnock {
namespace {

void LogMessage(bool incoming, std::span<const std::uint8_t> message) {
    std::string line = incoming ? "<" : ">";
    char hex[4];
    for (std::uint8_t b : message) {
        std::snprintf(hex, sizeof hex, " %02X", b);
        line += hex;
    }
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

void LogDrops(const DropCount& dropped) {
    std::printf("! input queue full: %llu short and %llu exclusive messages dropped so far\n",
                static_cast<unsigned long long>(dropped.shortMessages),
                static_cast<unsigned long long>(dropped.exclusive));
    std::fflush(stdout);
}

// Sent to the main thread when the instrument has taken a message, so that
// it keeps the state file in step only while there is something to save.
constexpr int kTakenSignal = SIGUSR1;
// Raised when the ports stop working for good; the run ends as a failure.
constexpr int kLostSignal = SIGUSR2;
constexpr int kExitPortsLost = 3;

// The stop signals and kTakenSignal, blocked in every thread, so that only
// the main thread's sigwait sees them.
sigset_t WaitedSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGHUP);
    sigaddset(&signals, kTakenSignal);
    sigaddset(&signals, kLostSignal);
    return signals;
}

void TellNotices(StateKeeper* state) {
    if (!state) {
        return;
    }
    for (const std::string& text : state->TakeNotices()) {
        std::fprintf(stderr, "varnock-vd10: %s\n", text.c_str());
    }
}

// Until a stop signal, keeping the state file in step meanwhile: polled
// from a message taken on until the keeper has nothing left to save, and
// asleep in between. The signal that stopped it.
int WaitForStop(const sigset_t& signals, StateKeeper& state, VirtualD10Device& device) {
    std::atomic<bool> told{false};
    const pthread_t waiter = pthread_self();
    const int watcher = device.AddOnTaken([&told, waiter](std::span<const std::uint8_t>) {
        if (!told.exchange(true)) {
            pthread_kill(waiter, kTakenSignal);
        }
    });
    const timespec tick{0, static_cast<long>(StateKeeper::kPollMs) * 1'000'000};
    bool polling = false;
    int signal = 0;
    for (;;) {
        signal = polling ? sigtimedwait(&signals, nullptr, &tick) : sigwaitinfo(&signals, nullptr);
        if (signal == kTakenSignal) {
            polling = true;
            continue;
        }
        if (signal > 0) {
            break;
        }
        // Cleared before the poll: a message taken from here on tells again.
        told.store(false);
        state.Poll();
        TellNotices(&state);
        polling = !state.Settled();
    }
    device.RemoveOnTaken(watcher);
    return signal;
}

// Without a state file there is nothing to do until then.
int WaitForStop(const sigset_t& signals) {
    for (;;) {
        const int signal = sigwaitinfo(&signals, nullptr);
        if (signal > 0 && signal != kTakenSignal) {
            return signal;
        }
    }
}

// Why the ports were lost; written once, on a driver's thread, before
// kLostSignal is raised.
std::string lostReason;

void PortsLost(const std::string& why) {
    lostReason = why;
    kill(getpid(), kLostSignal);
}

int Run(const Vd10Options& options) {
    const sigset_t signals = WaitedSignals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    std::string error;
    const std::unique_ptr<VirtualPorts> ports =
        options.rawMidi.empty()
            ? VirtualPorts::Open(options.api, options.portName, error, &PortsLost)
            : VirtualPorts::OpenRawMidi(options.rawMidi, error);
    if (!ports) {
        std::fprintf(stderr, "varnock-vd10: cannot open the MIDI ports: %s\n", error.c_str());
        return 1;
    }
    VirtualD10Device device(
        options.instrument, options.timing,
        [&](std::span<const std::uint8_t> reply) { ports->Send(reply); },
        options.verbose ? VirtualD10Device::Log(&LogMessage) : VirtualD10Device::Log(),
        options.verbose ? VirtualD10Device::DropLog(&LogDrops) : VirtualD10Device::DropLog());
    SteadyClock clock;
    std::unique_ptr<StateKeeper> state;
    if (!options.statePath.empty()) {
        state = std::make_unique<StateKeeper>(device, options.statePath, clock);
        TellNotices(state.get());
    }
    const std::string name = ports->Name(options.portName);
    if (options.rawMidi.empty() && name != options.portName) {
        std::fprintf(stderr, "varnock-vd10: the name %s is taken; the ports are %s:in and %s:out\n",
                     options.portName.c_str(), name.c_str(), name.c_str());
    }
    AudioOptions audio = options.audio;
    audio.clientName = name;
    const LiveSound sound(device, audio);
    std::fprintf(stderr, "varnock-vd10: audio: %s\n", sound.Status().c_str());
    ports->Listen([&](std::vector<std::uint8_t> message) { device.Post(std::move(message)); });
    std::printf("ready\n");
    std::fflush(stdout);

    const int signal = state ? WaitForStop(signals, *state, device) : WaitForStop(signals);
    ports->Deafen();
    device.Stop();
    const bool saved = !state || state->Flush();
    TellNotices(state.get());
    if (signal == kLostSignal) {
        std::fprintf(stderr, "varnock-vd10: %s; the instrument ends\n", lostReason.c_str());
        // Letting go of ports whose server died runs through libjack's
        // teardown of the dead connection, which once took over ten seconds
        // on a heavily loaded machine; all worth keeping is saved by now.
        std::fflush(nullptr);
        std::_Exit(kExitPortsLost);
    }
    return saved ? 0 : 1;
}

} // namespace
} // namespace varnock

int main(int argc, char** argv) {
    varnock::Vd10Options options;
    std::string error;
    switch (varnock::ParseVd10Options(argc, argv, options, error)) {
    case varnock::Vd10Command::Help:
        std::fputs(varnock::kVd10Usage, stdout);
        return 0;
    case varnock::Vd10Command::Error:
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    case varnock::Vd10Command::Run:
        break;
    }
    return varnock::Run(options);
}
