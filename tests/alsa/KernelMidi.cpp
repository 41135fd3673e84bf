#include "tests/alsa/KernelMidi.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <sys/wait.h>

namespace varnock::testsupport {

namespace {

// Outside the virtual machine there is no sequencer: every test fails at
// once with the reason, instead of each in its own way.
class KernelMidiCheck : public ::testing::Environment {
  public:
    void SetUp() override {
        ASSERT_TRUE(std::filesystem::exists("/dev/snd/seq") &&
                    std::filesystem::exists(VirMidiDevice(0)))
            << "no ALSA sequencer with snd-virmidi here: these tests run inside "
               "tools/alsa-vm.sh's virtual machine (ctest -L alsa)";
    }
};

[[maybe_unused]] const ::testing::Environment* const kCheck =
    ::testing::AddGlobalTestEnvironment(new KernelMidiCheck);

} // namespace

std::string VirMidiDevice(int n) {
    return "/dev/snd/midiC0D" + std::to_string(n);
}

std::string VirMidiPort(int n) {
    return "VirMIDI 0-" + std::to_string(n);
}

std::string Modprobe(const std::string& module, bool remove) {
    // The module names are the tests' own constants, never outside input.
    const std::string command =
        std::string("/usr/sbin/modprobe ") + (remove ? "-r " : "") + module + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return "modprobe did not start";
    }
    std::string words;
    std::array<char, 256> chunk{};
    while (std::fgets(chunk.data(), chunk.size(), pipe) != nullptr) {
        words += chunk.data();
    }
    const int status = pclose(pipe);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        return "";
    }
    return words.empty() ? "modprobe failed" : words;
}

} // namespace varnock::testsupport
