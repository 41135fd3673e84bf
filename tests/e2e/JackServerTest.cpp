// The test JACK server on a machine whose JACK server table others have
// filled. Each case runs in a child with a mount namespace of its own (a
// private /dev/shm for the table and /tmp for the name pool), so the
// machine's servers are left alone.

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/JackServer.h"

namespace varnock::testsupport {
namespace {

namespace fs = std::filesystem;

constexpr int kTableSize = 8;

bool PrivateTable() {
    return unshare(CLONE_NEWNS) == 0 &&
           mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           mount("tmpfs", "/dev/shm", "tmpfs", 0, nullptr) == 0 &&
           mount("tmpfs", "/tmp", "tmpfs", 0, nullptr) == 0;
}

bool Up(const std::string& name) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until) {
        ChildProcess check("/usr/bin/jack_wait", {"-s", name, "-n", name + "-check", "-c"},
                           "/dev/null");
        if (check.Wait(5000) == 0 && check.Output().starts_with("running")) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// Servers named outside the pool, each up before the next starts.
std::vector<std::unique_ptr<ChildProcess>> Fill(int count) {
    std::vector<std::unique_ptr<ChildProcess>> servers;
    for (int i = 0; i < count; ++i) {
        const std::string name = "filler-" + std::to_string(i);
        servers.push_back(std::make_unique<ChildProcess>(
            "/usr/bin/jackd", std::vector<std::string>{"-n", name, "-r", "-d", "dummy"},
            "/tmp/" + name));
        if (!Up(name)) {
            std::fprintf(stderr, "%s did not start\n", name.c_str());
            std::exit(2);
        }
    }
    return servers;
}

// Runs a case in the child; its exit status 0 is a pass.
void InPrivateTable(const std::function<bool()>& scenario) {
    if (!JackServer::Installed()) {
        GTEST_SKIP() << "jackd is not installed";
    }
    if (geteuid() != 0) {
        GTEST_SKIP() << "a mount namespace of its own needs root";
    }
    EXPECT_EXIT(
        {
            if (!PrivateTable()) {
                std::fprintf(stderr, "no mount namespace of its own: %s\n", std::strerror(errno));
                std::exit(1);
            }
            std::exit(scenario() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// Killed servers keep their entries; one live one keeps the table from
// being taken for stale and dropped whole.
TEST(JackServerTable, EntriesOfKilledServersAreFreedForANewServer) {
    InPrivateTable([] {
        std::vector<std::unique_ptr<ChildProcess>> servers = Fill(kTableSize);
        for (std::size_t i = 1; i < servers.size(); ++i) {
            servers[i]->Stop(SIGKILL);
        }
        const JackServer server(256);
        return server.Running();
    });
}

// Every entry held by a live server: the new one waits until one stops.
TEST(JackServerTable, AFullTableIsWaitedOn) {
    InPrivateTable([] {
        std::vector<std::unique_ptr<ChildProcess>> servers = Fill(kTableSize);
        std::thread stopper([&] {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            servers.back()->Stop(SIGTERM);
        });
        const JackServer server(256);
        stopper.join();
        return server.Running();
    });
}

} // namespace
} // namespace varnock::testsupport
