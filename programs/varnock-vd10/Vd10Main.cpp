// varnock-vd10: the virtual D-10 as a program of its own on MIDI ports.

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <pthread.h>

#include "core/instrument/StateFile.h"
#include "core/instrument/VirtualD10Device.h"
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

// Blocked in every thread, so that only the main thread's sigwait sees them.
sigset_t StopSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    return signals;
}

bool LoadState(VirtualD10Device& device, const std::string& path) {
    if (path.empty() || !std::filesystem::exists(path)) {
        return true;
    }
    const FileStatus status =
        device.With([&](VirtualD10& d10) { return LoadStateFile(d10, path); });
    if (status == FileStatus::Read) {
        return true;
    }
    std::fprintf(stderr, "varnock-vd10: %s holds no D-10 memory%s\n", path.c_str(),
                 status == FileStatus::ReadError ? " (read error)" : "");
    return false;
}

int Run(const Vd10Options& options) {
    const sigset_t signals = StopSignals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    std::string error;
    const std::unique_ptr<VirtualPorts> ports =
        VirtualPorts::Open(options.api, options.portName, error);
    if (!ports) {
        std::fprintf(stderr, "varnock-vd10: cannot open the MIDI ports: %s\n", error.c_str());
        return 1;
    }
    VirtualD10Device device(
        options.instrument, options.timing,
        [&](std::span<const std::uint8_t> reply) { ports->Send(reply); },
        options.verbose ? VirtualD10Device::Log(&LogMessage) : VirtualD10Device::Log(),
        options.verbose ? VirtualD10Device::DropLog(&LogDrops) : VirtualD10Device::DropLog());
    if (!LoadState(device, options.statePath)) {
        return 1;
    }
    ports->Listen([&](std::vector<std::uint8_t> message) { device.Post(std::move(message)); });
    std::printf("ready\n");
    std::fflush(stdout);

    int signal = 0;
    sigwait(&signals, &signal);
    ports->Deafen();
    device.Stop();
    if (!options.statePath.empty() &&
        !device.With([&](VirtualD10& d10) { return SaveStateFile(d10, options.statePath); })) {
        std::fprintf(stderr, "varnock-vd10: cannot save %s\n", options.statePath.c_str());
        return 1;
    }
    return 0;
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
