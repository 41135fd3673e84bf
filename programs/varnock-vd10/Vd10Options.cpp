/*
 * Turns the command line into a filled Vd10Options. ParseVd10Options goes through the arguments
 * from left to right, trying each as a flag and then as an option that takes the next argument as
 * its value. Fields are written as they are read, so a repeated option keeps its last value, and
 * an error leaves the earlier ones applied.
 */
#include "programs/varnock-vd10/Vd10Options.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>

namespace varnock {

namespace {

// A name absent from this list is reported as unknown before ParseValue sees it, so a new option
// with a value needs an entry here and a branch there.
constexpr std::array<std::string_view, 8> kValueOptions{"--port-name", "--api",  "--rawmidi",
                                                        "--device-id", "--mode", "--latency-us",
                                                        "--state",     "--audio"};
// Ten seconds.
constexpr long kMaxLatencyUs = 10'000'000;

// Takes decimal, or hexadecimal after 0x, which std::from_chars does not strip itself. The whole
// text must be used up: "0x10" gives 16, while "16x" and a bare "0x" fail. A minus sign is
// accepted, so callers check the range. value may have been written even on failure and counts
// only after true.
bool ParseNumber(std::string_view text, long& value) {
    int base = 10;
    if (text.starts_with("0x") || text.starts_with("0X")) {
        text.remove_prefix(2);
        base = 16;
    }
    const auto [end, result] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    return !text.empty() && result == std::errc() && end == text.data() + text.size();
}

bool ParseMode(std::string_view text, SynthMode& mode) {
    if (text == "performance") {
        mode = SynthMode::Performance;
    } else if (text == "multi-timbral" || text == "multi") {
        mode = SynthMode::MultiTimbral;
    } else {
        return false;
    }
    return true;
}

// False means only that this is no flag; the caller then tries it as an option with a value.
bool ParseFlag(std::string_view option, Vd10Options& options) {
    if (option == "--no-patch-area") {
        options.instrument.patchAreaPresent = false;
    } else if (option == "--no-timing") {
        options.timing.enabled = false;
    } else if (option == "--verbose") {
        options.verbose = true;
    } else if (option == "--no-connect") {
        options.audio.connect = false;
    } else {
        return false;
    }
    return true;
}

// Most branches test the name and the value together, so a bad value matches none and ends in the
// final false: "--latency-us -1" parses as -1, fails the range test and is refused.
bool ParseValue(std::string_view option, std::string_view value, Vd10Options& options) {
    long number = 0;
    if (option == "--port-name" && !value.empty()) {
        options.portName = value;
    } else if (option == "--rawmidi" && !value.empty()) {
        options.rawMidi = value;
    } else if (option == "--state" && !value.empty()) {
        options.statePath = value;
    } else if (option == "--api" && (value == "jack" || value == "alsa")) {
        // "auto" is refused as a value; it is what api keeps when the option is not given.
        options.api = value;
    } else if (option == "--mode") {
        return ParseMode(value, options.instrument.mode);
    } else if (option == "--audio" && ParseAudioChoice(value)) {
        options.audio.choice = *ParseAudioChoice(value);
    } else if (option == "--device-id" && ParseNumber(value, number) && number >= kMinDeviceId &&
               number <= kMaxDeviceId) {
        options.instrument.deviceId = static_cast<std::uint8_t>(number);
    } else if (option == "--latency-us" && ParseNumber(value, number) && number >= 0 &&
               number <= kMaxLatencyUs) {
        options.timing.replyLatency = std::chrono::microseconds(number);
    } else {
        return false;
    }
    return true;
}

} // namespace

Vd10Command ParseVd10Options(int argc, const char* const* argv, Vd10Options& options,
                             std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        // Takes effect when reached, so an error further left is reported instead.
        if (option == "--help" || option == "-h") {
            return Vd10Command::Help;
        }
        if (ParseFlag(option, options)) {
            continue;
        }
        if (std::find(kValueOptions.begin(), kValueOptions.end(), option) == kValueOptions.end()) {
            error = "varnock-vd10: unknown option '" + option + "'; see --help";
            return Vd10Command::Error;
        }
        // Checked before the next argument is read, since argv[argc] is null and no std::string
        // can be made from it.
        if (i + 1 == argc) {
            error = "varnock-vd10: " + option + " needs a value; see --help";
            return Vd10Command::Error;
        }
        // Stepping i here keeps the loop from reading the value as an option; a value that begins
        // with dashes is taken as it stands.
        const std::string value = argv[++i];
        if (!ParseValue(option, value, options)) {
            error = "varnock-vd10: cannot use " + option + " '" + value + "'; see --help";
            return Vd10Command::Error;
        }
    }
    return Vd10Command::Run;
}

} // namespace varnock
