/*
 * Sorts a subcommand's arguments into options, flags and positionals in one pass from left to
 * right, and turns number texts into checked ints. The first error ends the pass with out partly
 * filled, so callers test the result before using it. Console messages end an open progress line
 * once, then clear its mark.
 */
#include "programs/varnock-lib/CommandLine.h"

#include <algorithm>
#include <charconv>

namespace varnock::cli {

std::ostream& Console::Message() {
    if (barOpen) {
        err << '\n';
        barOpen = false;
    }
    return err;
}

const std::string* CommandLine::Option(std::string_view name) const {
    auto it = options.find(name);
    return it == options.end() ? nullptr : &it->second;
}

std::optional<std::string> ParseCommandLine(const std::vector<std::string>& args,
                                            const std::vector<std::string_view>& valueOptions,
                                            CommandLine& out,
                                            const std::vector<std::string_view>& flagOptions) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Parsing goes on after help, so a later unknown option still fails.
        if (arg == "--help" || arg == "-h") {
            out.help = true;
        } else if (std::find(flagOptions.begin(), flagOptions.end(), arg) != flagOptions.end()) {
            out.flags.insert(arg);
        } else if (arg.size() > 1 && arg[0] == '-') {
            if (std::find(valueOptions.begin(), valueOptions.end(), arg) == valueOptions.end()) {
                return "unknown option " + arg;
            }
            if (i + 1 == args.size()) {
                return "option " + arg + " needs a value";
            }
            if (out.options.contains(arg)) {
                return "option " + arg + " given twice";
            }
            // Moving i past the value keeps it from being read as an option: "--comment -x" stores
            // "-x".
            out.options[arg] = args[++i];
        } else {
            out.positional.push_back(arg);
        }
    }
    return std::nullopt;
}

std::optional<int> ParseNumber(const std::string& text, int low, int high) {
    int value = 0;
    const char* end = text.data() + text.size();
    // from_chars accepts no leading blank or plus sign; next != end rejects "16x", where it stops
    // after 16.
    auto [next, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || next != end || value < low || value > high) {
        return std::nullopt;
    }
    return value;
}

} // namespace varnock::cli
