// Arbitrary command lines through varnock-vd10's option parser. It must
// either ask for help (only when asked), name what it did not understand,
// or hand over options that lie in their ranges; and it must say the same
// twice. An option's value may itself look like an option.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "programs/varnock-vd10/Vd10Options.h"
#include "tests/fuzz/FuzzArguments.h"

namespace {

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// The pointers in argv point into the strings of args, so args must stay alive and unchanged
// during the call. No null pointer follows the last entry; the count alone marks the end.
varnock::Vd10Command Parse(const std::vector<std::string>& args, varnock::Vd10Options& options,
                           std::string& error) {
    std::vector<const char*> argv;
    for (const std::string& arg : args) {
        argv.push_back(arg.c_str());
    }
    return varnock::ParseVd10Options(static_cast<int>(argv.size()), argv.data(), options, error);
}

// Compares field by field, and also for a command line that ended in an error, so whatever had
// been filled in before the error must repeat as well.
bool Same(const varnock::Vd10Options& a, const varnock::Vd10Options& b) {
    return a.portName == b.portName && a.api == b.api && a.statePath == b.statePath &&
           a.verbose == b.verbose && a.instrument.deviceId == b.instrument.deviceId &&
           a.instrument.mode == b.instrument.mode &&
           a.instrument.patchAreaPresent == b.instrument.patchAreaPresent &&
           a.timing.enabled == b.timing.enabled && a.timing.replyLatency == b.timing.replyLatency;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace varnock;
    std::vector<std::string> args = fuzz::SplitArguments(data, size);
    // The program's name takes the place of the first argument from the input. That needs
    // SplitArguments to give at least one argument even when size is 0, as does begin() + 1 below.
    args[0] = "varnock-vd10";
    Vd10Options options;
    std::string error;
    const Vd10Command command = Parse(args, options, error);

    Vd10Options again;
    std::string againError;
    Check(Parse(args, again, againError) == command && againError == error && Same(options, again));

    // True also where "--help" is merely the value of another option, so it can't demand that the
    // parser answers Help. It is checked in one direction: Help needs such an argument.
    const bool asksHelp = std::any_of(args.begin() + 1, args.end(), [](const std::string& arg) {
        return arg == "--help" || arg == "-h";
    });
    switch (command) {
    case Vd10Command::Error:
        Check(error.starts_with("varnock-vd10: ") && error.ends_with("; see --help"));
        break;
    case Vd10Command::Help:
        Check(error.empty() && asksHelp);
        break;
    case Vd10Command::Run:
        Check(error.empty() && !options.portName.empty());
        Check(options.api == "auto" || options.api == "jack" || options.api == "alsa");
        Check(options.instrument.deviceId >= kMinDeviceId &&
              options.instrument.deviceId <= kMaxDeviceId);
        // Both ends are allowed: no latency at all, and exactly ten seconds.
        Check(options.timing.replyLatency.count() >= 0 &&
              options.timing.replyLatency <= std::chrono::seconds(10));
        break;
    }
    return 0;
}
