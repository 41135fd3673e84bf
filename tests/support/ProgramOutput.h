#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace varnock::testsupport {

// The whole text of a file (a program's error log); empty when there is none.
std::string ReadAll(const std::filesystem::path& path);

// The lines of a program's output, without their line ends.
std::vector<std::string> Lines(const std::string& text);

// The device number varnock-lib's port listing ("in  3: client:port") gives
// the first port of kind ("in" or "out") on a line naming client, whose name
// is port when one is given; empty when none is listed.
std::string ListedDevice(const std::string& listing, const std::string& kind,
                         const std::string& client, const std::string& port = {});

} // namespace varnock::testsupport
