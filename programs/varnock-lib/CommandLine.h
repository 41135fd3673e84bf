#pragma once

#include <initializer_list>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace varnock::cli {

// Where a command writes: results to out, messages and progress to err.
// Progress is drawn only when err is a terminal; a message after a drawn
// bar starts on a line of its own.
struct Console {
    std::ostream& out;
    std::ostream& err;
    bool errIsTerminal = false;
    bool barOpen = false; // a progress bar's line has no end yet

    // err, with an open progress line ended first.
    std::ostream& Message();
};

// A subcommand's arguments: the positional ones in order, each option with
// its value, the flags given, and whether help was asked for.
struct CommandLine {
    std::vector<std::string> positional;
    std::map<std::string, std::string, std::less<>> options;
    std::set<std::string, std::less<>> flags;
    bool help = false;

    const std::string* Option(std::string_view name) const;
    bool Flag(std::string_view name) const { return flags.contains(name); }
};

// Parses args; an option must be one of valueOptions, which take a value,
// or of flagOptions, which take none. The error text, or nothing.
std::optional<std::string> ParseCommandLine(const std::vector<std::string>& args,
                                            const std::vector<std::string_view>& valueOptions,
                                            CommandLine& out,
                                            const std::vector<std::string_view>& flagOptions = {});

// A whole non-negative number in [low, high], or nothing.
std::optional<int> ParseNumber(const std::string& text, int low, int high);

} // namespace varnock::cli
