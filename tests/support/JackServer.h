#pragma once

#include <cstdlib>
#include <memory>
#include <string>
#include <sys/types.h>

// In CI a missing or dead JACK is a failure of the set-up; on a developer's
// machine the test steps aside.
#define SKIP_OR_FAIL(why)                                                                          \
    do {                                                                                           \
        if (std::getenv("CI") && *std::getenv("CI"))                                               \
            FAIL() << (why);                                                                       \
        GTEST_SKIP() << (why);                                                                     \
    } while (0)

namespace varnock::testsupport {

// A private JACK server on the dummy backend for one test: a server name no
// other running test holds (so parallel tests and a user's own JACK are left
// alone), exported as
// JACK_DEFAULT_SERVER for every JACK client of this process, autostart off.
// Stopped by its pid.
class JackServer {
  public:
    static bool Installed();

    explicit JackServer(int periodFrames = 256);
    ~JackServer();
    JackServer(const JackServer&) = delete;
    JackServer& operator=(const JackServer&) = delete;

    // False when jackd would not start or did not answer within seconds.
    bool Running() const { return running_; }
    const std::string& Name() const { return name_; }
    // Shuts the server down now, as a user quitting it would; its name stays
    // held until the object goes.
    void Stop();

  private:
    std::string name_;
    int nameLock_; // held while the name is in use
    pid_t pid_ = -1;
    bool running_ = false;
};

// Starts server for a test; empty, or why there is none.
std::string StartJackServer(std::unique_ptr<JackServer>& server, int periodFrames = 256);

} // namespace varnock::testsupport
