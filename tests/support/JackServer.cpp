#include "tests/support/JackServer.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace varnock::testsupport {

namespace {

constexpr auto kReadyTimeout = std::chrono::seconds(10);

// The child gets SIGTERM when the test process dies, so a crashed test
// leaves no server behind to trouble the next one. Its output goes to out,
// or nowhere.
pid_t Spawn(std::vector<std::string> args, int out = -1) {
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
    dup2(out >= 0 ? out : null, STDOUT_FILENO);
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

// No jackd at all runs on the machine: whatever the server table holds is
// left by servers that died (a crash, a kill), and a full table stops every
// new server, whatever its name. With no server alive it is safe to drop,
// but only before this process's first client: libjack keeps the table it
// first attached to, and would not find a server entered in a new one.
void DropStaleServerTable() {
    static bool attached = false;
    if (std::exchange(attached, true)) {
        return;
    }
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        // "pid (name) state ...": a zombie is a server that has ended.
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) {
            continue;
        }
        const auto open = line.find('(');
        const auto close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos || close + 2 >= line.size()) {
            continue;
        }
        const std::string name = line.substr(open + 1, close - open - 1);
        if ((name == "jackd" || name == "jackdbus") && line[close + 2] != 'Z') {
            return;
        }
    }
    std::error_code ignored;
    std::filesystem::remove("/dev/shm/jack-shm-registry", ignored);
}

// JACK's table holds a few servers for the whole machine, keeps a
// slot for each server name it has seen and frees a dead server's slot only
// when a server of the same name starts again. Names from a small pool, each
// taken under a lock file, let a crashed run's slot heal instead of filling
// the table for good, and keep the tests of every checkout on the machine to
// six servers at once: a test that finds them all taken waits for one, as
// tests run side by side.
constexpr int kNamePool = 6;
constexpr auto kNameWait = std::chrono::minutes(5);

int TakeName(std::string& name) {
    const auto until = std::chrono::steady_clock::now() + kNameWait;
    bool lockable = true;
    while (lockable && std::chrono::steady_clock::now() < until) {
        lockable = false;
        for (int k = 0; k < kNamePool; ++k) {
            const std::string lock = "/tmp/varnock-jack-test-" + std::to_string(k) + ".lock";
            const int fd = open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
            if (fd < 0) {
                continue;
            }
            lockable = true;
            if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
                name = "varnock-test-" + std::to_string(k);
                return fd;
            }
            close(fd);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Still all taken, or no lock file to be had: a name of its own, outside the pool.
    static std::atomic<int> counter{0};
    name = "varnock-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
    return -1;
}

// JACK's server table (/dev/shm/jack-shm-registry) has eight entries of a
// pid and a name "jack-UID:NAME:" for the whole machine. The servers of the
// other checkouts and those started by hand share it with the pool, and a
// server that was killed keeps its entry until one of its name starts again.
constexpr const char* kRegistry = "/dev/shm/jack-shm-registry";
constexpr int kTableSize = 8;
constexpr std::size_t kTableStart = 24;
constexpr std::size_t kEntrySize = 264;
constexpr std::size_t kNameSize = 257;

// The names of the table's entries whose server has died.
std::vector<std::string> DeadServers() {
    std::ifstream registry(kRegistry, std::ios::binary);
    std::vector<char> table(kTableStart + kTableSize * kEntrySize);
    registry.read(table.data(), static_cast<std::streamsize>(table.size()));
    if (!registry) {
        return {};
    }
    const std::string prefix = "jack-" + std::to_string(getuid()) + ":";
    std::vector<std::string> dead;
    for (int i = 0; i < kTableSize; ++i) {
        const char* entry = table.data() + kTableStart + i * kEntrySize;
        pid_t pid = 0;
        std::memcpy(&pid, entry, sizeof pid);
        const std::string name(entry + sizeof pid, strnlen(entry + sizeof pid, kNameSize));
        if (pid > 0 && kill(pid, 0) != 0 && errno == ESRCH && name.starts_with(prefix) &&
            name.ends_with(":")) {
            dead.push_back(name.substr(prefix.size(), name.size() - prefix.size() - 1));
        }
    }
    return dead;
}

// jackd that does not stop on SIGTERM within a few seconds is killed.
void StopServer(pid_t pid) {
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

// jack_wait -w tries once a second; asked again and again, a server is
// found as soon as it is up.
bool Answers(const std::string& name) {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) {
        return false;
    }
    // Client names must be unique across servers too: JACK names the client
    // sockets after them alone.
    const pid_t check = Spawn({"jack_wait", "-s", name, "-n", name + "-wait", "-c"}, out[1]);
    close(out[1]);
    std::string said;
    char buffer[64];
    for (ssize_t n = 0; (n = read(out[0], buffer, sizeof buffer)) > 0;) {
        said.append(buffer, static_cast<std::size_t>(n));
    }
    close(out[0]);
    return check > 0 && WaitExit(check) == 0 && said.starts_with("running");
}

enum class Start { Answers, Silent, Left };

// Whether the server came up, or left at once (as it does on a full table).
Start Started(pid_t server, const std::string& name) {
    const auto until = std::chrono::steady_clock::now() + kReadyTimeout;
    while (std::chrono::steady_clock::now() < until) {
        int status = 0;
        if (waitpid(server, &status, WNOHANG) == server) {
            return Start::Left;
        }
        if (Answers(name)) {
            return Start::Answers;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return Start::Silent;
}

// A server of a dead entry's name takes the entry over, and gives it back
// when it stops.
void FreeDeadEntries() {
    const int lock = open("/tmp/varnock-jack-test-table.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (lock < 0) {
        return;
    }
    if (flock(lock, LOCK_EX) == 0) {
        for (const std::string& name : DeadServers()) {
            const pid_t pid = Spawn({"jackd", "-n", name, "-r", "-d", "dummy"});
            if (pid > 0 && Started(pid, name) != Start::Left) {
                StopServer(pid);
            }
        }
    }
    close(lock);
}

} // namespace

bool JackServer::Installed() {
    const pid_t pid = Spawn({"jackd", "--version"});
    return pid > 0 && WaitExit(pid) == 0;
}

JackServer::JackServer(int periodFrames) : nameLock_(TakeName(name_)) {
    setenv("JACK_DEFAULT_SERVER", name_.c_str(), 1);
    setenv("JACK_NO_START_SERVER", "1", 1);
    DropStaleServerTable();
    // Synchronous: a cycle waits for every client to finish it. Run
    // asynchronously on a busy machine, a client late for a cycle lets the
    // next one overwrite the output its reader has not taken yet, and a test
    // would lose events no cable loses.
    const std::vector<std::string> args = {
        "jackd", "-n", name_, "-r", "-S", "-d", "dummy", "-p", std::to_string(periodFrames)};
    // A full table is waited on, as the pool's names are, once the entries
    // of dead servers are free again.
    const auto until = std::chrono::steady_clock::now() + kNameWait;
    for (;;) {
        pid_ = Spawn(args);
        const Start start = pid_ > 0 ? Started(pid_, name_) : Start::Silent;
        if (start != Start::Left) {
            running_ = start == Start::Answers;
            return;
        }
        pid_ = -1;
        if (std::chrono::steady_clock::now() > until) {
            return;
        }
        FreeDeadEntries();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
}

JackServer::~JackServer() {
    Stop();
    unsetenv("JACK_DEFAULT_SERVER");
    if (nameLock_ >= 0) {
        close(nameLock_);
    }
}

void JackServer::Stop() {
    if (pid_ > 0) {
        StopServer(pid_);
    }
    pid_ = -1;
    running_ = false;
}

std::string StartJackServer(std::unique_ptr<JackServer>& server, int periodFrames) {
    if (!JackServer::Installed()) {
        return "jackd is not installed; tools/install-deps.sh installs jackd2";
    }
    server = std::make_unique<JackServer>(periodFrames);
    return server->Running() ? "" : "jackd -d dummy did not start within seconds";
}

} // namespace varnock::testsupport
