#include "tests/support/JackServer.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace varnock::testing {

namespace {

constexpr const char* kReadyTimeoutSeconds = "10";

// The child gets SIGTERM when the test process dies, so a crashed test
// leaves no server behind to trouble the next one.
pid_t Spawn(std::vector<std::string> args) {
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid != 0) {
        return pid;
    }
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) {
        _exit(127);
    }
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    execvp(argv[0], argv.data());
    _exit(127);
}

int WaitExit(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) {
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string UniqueName() {
    static std::atomic<int> counter{0};
    return "varnock-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
}

// jackd that does not stop on SIGTERM within a few seconds is killed.
void Stop(pid_t pid) {
    kill(pid, SIGTERM);
    for (int i = 0; i < 50; ++i) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            return;
        }
        usleep(100000);
    }
    kill(pid, SIGKILL);
    WaitExit(pid);
}

} // namespace

bool JackServer::Installed() {
    const pid_t pid = Spawn({"jackd", "--version"});
    return pid > 0 && WaitExit(pid) == 0;
}

JackServer::JackServer(int periodFrames) : name_(UniqueName()) {
    setenv("JACK_DEFAULT_SERVER", name_.c_str(), 1);
    setenv("JACK_NO_START_SERVER", "1", 1);
    pid_ = Spawn({"jackd", "-n", name_, "-r", "-d", "dummy", "-p", std::to_string(periodFrames)});
    if (pid_ <= 0) {
        return;
    }
    // Client names must be unique across servers too: JACK names the client
    // sockets after them alone.
    const pid_t waiter =
        Spawn({"jack_wait", "-s", name_, "-n", name_ + "-wait", "-w", "-t", kReadyTimeoutSeconds});
    running_ = waiter > 0 && WaitExit(waiter) == 0;
}

JackServer::~JackServer() {
    if (pid_ <= 0) {
        return;
    }
    Stop(pid_);
    unsetenv("JACK_DEFAULT_SERVER");
}

} // namespace varnock::testing
