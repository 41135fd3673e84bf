// Arbitrary command lines through varnock-lib's argument parser, with the
// option lists of its subcommands, and every argument through its number
// parser. The parser must keep only options it was given, each once with the
// argument after it, everything else in order as positional, or name the
// argument it could not take; a number is taken exactly when it is decimal
// digits in range.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "programs/varnock-lib/CommandLine.h"
#include "tests/fuzz/FuzzArguments.h"

namespace varnock::cli {
namespace {

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

const std::array<std::vector<std::string_view>, 4> kOptionLists{{
    {},
    {"--comment", "--device"},
    {"--out", "--in", "--device"},
    {"--in", "--out", "--areas", "--comment", "--device"},
}};

bool IsOption(const std::string& arg) {
    return arg.size() > 1 && arg[0] == '-';
}

bool Listed(const std::vector<std::string_view>& list, const std::string& arg) {
    return std::find(list.begin(), list.end(), arg) != list.end();
}

bool IsHelp(const std::string& arg) {
    return arg == "--help" || arg == "-h";
}

// The first argument the parser cannot take (an unknown option, one without
// a value after it, or one given before), or the end.
std::size_t FirstProblem(const std::vector<std::string>& args,
                         const std::vector<std::string_view>& list) {
    std::vector<std::string> seen;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (IsHelp(args[i]) || !IsOption(args[i])) {
            continue;
        }
        if (!Listed(list, args[i]) || i + 1 == args.size() ||
            std::find(seen.begin(), seen.end(), args[i]) != seen.end()) {
            return i;
        }
        seen.push_back(args[i]);
        ++i;
    }
    return args.size();
}

// Walks the arguments as the parser should, comparing with what it made.
void CheckParsed(const std::vector<std::string>& args, const CommandLine& line) {
    CommandLine expected;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (IsHelp(args[i])) {
            expected.help = true;
        } else if (IsOption(args[i])) {
            expected.options[args[i]] = args[i + 1];
            ++i;
        } else {
            expected.positional.push_back(args[i]);
        }
    }
    Check(line.help == expected.help && line.positional == expected.positional &&
          line.options == expected.options);
}

// The oracle: optional minus, then decimal digits, within [low, high].
bool IsNumberIn(const std::string& text, int low, int high) {
    const bool negative = !text.empty() && text[0] == '-';
    const std::string digits = text.substr(negative ? 1 : 0);
    const auto digit = [](unsigned char c) { return c >= '0' && c <= '9'; };
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), digit)) {
        return false;
    }
    const std::string significant =
        digits.substr(std::min(digits.find_first_not_of('0'), digits.size()));
    if (significant.size() > 10) {
        return false;
    }
    const long long value =
        (negative ? -1 : 1) * (significant.empty() ? 0 : std::stoll(significant));
    return value >= low && value <= high;
}

void CheckNumbers(const std::vector<std::string>& args) {
    constexpr std::array<std::pair<int, int>, 3> kRanges{{{16, 31}, {0, 0}, {0, 65535}}};
    for (const std::string& arg : args) {
        for (const auto& [low, high] : kRanges) {
            const std::optional<int> number = ParseNumber(arg, low, high);
            Check(number.has_value() == IsNumberIn(arg, low, high));
            Check(!number || std::stoll(arg) == *number);
        }
    }
}

} // namespace
} // namespace varnock::cli

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace varnock::cli;
    if (size == 0) {
        return 0;
    }
    const auto& list = kOptionLists[data[0] % kOptionLists.size()];
    const std::vector<std::string> args = varnock::fuzz::SplitArguments(data + 1, size - 1);
    CommandLine line;
    const std::optional<std::string> error = ParseCommandLine(args, list, line);
    const std::size_t problem = FirstProblem(args, list);
    Check(error.has_value() == (problem < args.size()));
    if (error) {
        Check(error->find(args[problem]) != std::string::npos);
    } else {
        CheckParsed(args, line);
    }
    CheckNumbers(args);
    return 0;
}
