/*
 * Turns what a program leaves behind, a log file or its printed output, into values a test can
 * compare, the port listing search going line by line over the split text and stopping at the
 * first match.
 */
#include "tests/support/ProgramOutput.h"

#include <fstream>
#include <iterator>
#include <sstream>

namespace varnock::testsupport {

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

std::string ListedDevice(const std::string& listing, const std::string& kind,
                         const std::string& client, const std::string& port) {
    for (const std::string& line : Lines(listing)) {
        std::istringstream words(line);
        std::string listedKind;
        std::string number;
        words >> listedKind >> number;
        if (listedKind == kind && line.find(client) != std::string::npos &&
            (port.empty() || line.ends_with(":" + port))) {
            // For "in  3: client:port" the second word is "3:", so cutting it at the colon gives
            // "3".
            return number.substr(0, number.find(':'));
        }
    }
    return "";
}

} // namespace varnock::testsupport
