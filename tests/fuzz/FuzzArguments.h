#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace varnock::fuzz {

// A command line from arbitrary bytes: the arguments are separated by NUL
// bytes, as they lie in a process's memory.
inline std::vector<std::string> SplitArguments(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> args(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            args.emplace_back();
        } else {
            args.back().push_back(static_cast<char>(data[i]));
        }
    }
    return args;
}

} // namespace varnock::fuzz
