/*
 * Starts a program with posix_spawn, collects its standard output on a thread and ends it. Drain
 * appends to output_ under mutex_ and signals grew_, on which WaitFor and Wait sleep; ended_ marks
 * the end of the pipe. pid_ is above zero only while there is a process still to be reaped, and it
 * has no lock, so Stop and Wait belong on one thread.
 */
#include "tests/support/ChildProcess.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace varnock::testsupport {

namespace {

constexpr int kStopTimeoutMs = 5000;

} // namespace

ChildProcess::ChildProcess(const std::string& program, std::vector<std::string> args,
                           const std::filesystem::path& errorLog) {
    int out[2];
    if (pipe(out) != 0) {
        return;
    }
    args.insert(args.begin(), program);
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    // The pointers lead into the strings of args, which must stay unchanged until the spawn is
    // done.
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorLog.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        pid_ = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    // While this copy of the write end is open, read never reports the end of the output and Drain
    // would not finish.
    close(out[1]);
    reader_ = std::thread([this, fd = out[0]] { Drain(fd); });
}

ChildProcess::~ChildProcess() {
    Stop(SIGTERM);
    if (reader_.joinable()) {
        reader_.join(); // the pipe closes when the process is gone
    }
}

bool ChildProcess::WaitFor(const std::string& text, int timeoutMs) {
    std::unique_lock lock(mutex_);
    // The wait also succeeds when ended_ is set, so the text is searched for once more to tell the
    // two apart.
    return grew_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        return ended_ || output_.find(text) != std::string::npos;
    }) && output_.find(text) != std::string::npos;
}

std::string ChildProcess::Output() {
    std::lock_guard lock(mutex_);
    return output_;
}

int ChildProcess::Stop(int signal) {
    // kill with pid -1 would signal every process it may reach.
    if (pid_ > 0) {
        kill(pid_, signal);
    }
    return Wait(kStopTimeoutMs);
}

int ChildProcess::Wait(int timeoutMs) {
    if (pid_ <= 0) {
        return -1;
    }
    int status = 0;
    int exit = -1;
    for (int waited = 0; waited < timeoutMs && pid_ > 0; waited += 10) {
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
        pid_ = -1;
    }
    // What it wrote last may still be in the pipe.
    std::unique_lock lock(mutex_);
    // The wait is bounded because a grandchild that inherited the pipe can keep it open after the
    // process has ended.
    grew_.wait_for(lock, std::chrono::milliseconds(kStopTimeoutMs), [this] { return ended_; });
    return exit;
}

void ChildProcess::Drain(int fd) {
    char buffer[4096];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0) {
        // Locked only after read returns, so WaitFor and Output are not held up while the pipe is
        // silent.
        std::lock_guard lock(mutex_);
        output_.append(buffer, static_cast<std::size_t>(n));
        grew_.notify_all();
    }
    close(fd);
    std::lock_guard lock(mutex_);
    ended_ = true;
    grew_.notify_all();
}

} // namespace varnock::testsupport
