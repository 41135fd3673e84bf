#pragma once

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace varnock::testsupport {

// One run of a program of the tree: started with a pipe on its standard
// output that a thread drains (a verbose log can outgrow the pipe) and its
// standard error in a file, stopped by its pid.
class ChildProcess {
  public:
    ChildProcess(const std::string& program, std::vector<std::string> args,
                 const std::filesystem::path& errorLog);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // True once the output holds text; false when the process ended first or
    // timeoutMs passed.
    bool WaitFor(const std::string& text, int timeoutMs);
    std::string Output();

    // signal, then SIGKILL if it does not end in time. The exit status, or
    // -1 when it had to be killed, died of the signal or never ran.
    int Stop(int signal);
    // Waits for the end the process comes to by itself and for the last of
    // its output; as Stop.
    int Wait(int timeoutMs);

  private:
    void Drain(int fd);

    pid_t pid_ = -1;
    std::mutex mutex_;
    std::condition_variable grew_;
    std::string output_;
    bool ended_ = false;
    std::thread reader_;
};

} // namespace varnock::testsupport
