// The built-in instrument's sound over our own JACK client, and what it does
// when the server goes away while a note sounds.

#include <gtest/gtest.h>

#include <jack/jack.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>

#include "core/instrument/VirtualD10Device.h"
#include "core/midi/SysExMessage.h"
#include "drivers/audio/LiveSound.h"
#include "tests/support/JackServer.h"

namespace varnock::testsupport {
namespace {

using namespace std::chrono_literals;

#define SKIP_OR_FAIL(why)                                                                          \
    do {                                                                                           \
        if (std::getenv("CI") && *std::getenv("CI"))                                               \
            FAIL() << (why);                                                                       \
        GTEST_SKIP() << (why);                                                                     \
    } while (0)

// A JACK client with one audio input that keeps its loudest sample, overall
// and in the last period.
class Ear {
  public:
    Ear() {
        client_ = jack_client_open(("ear-" + std::to_string(getpid())).c_str(), JackNoStartServer,
                                   nullptr);
        if (client_ == nullptr) {
            return;
        }
        in_ = jack_port_register(client_, "in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        jack_set_process_callback(client_, &Process, this);
        jack_activate(client_);
    }
    ~Ear() {
        if (client_ != nullptr) {
            jack_deactivate(client_);
            jack_client_close(client_);
        }
    }
    bool Open() const { return client_ != nullptr && in_ != nullptr; }
    int Hear(const std::string& port) {
        return jack_connect(client_, port.c_str(), jack_port_name(in_));
    }
    float Loudest() const { return loudest_.load(); }
    float LastPeriod() const { return last_.load(); }

  private:
    static int Process(jack_nframes_t frames, void* self) {
        auto* ear = static_cast<Ear*>(self);
        const auto* in = static_cast<const float*>(jack_port_get_buffer(ear->in_, frames));
        float last = 0.0f;
        for (jack_nframes_t i = 0; i < frames; ++i) {
            last = std::max(last, std::abs(in[i]));
        }
        ear->last_.store(last);
        ear->loudest_.store(std::max(ear->loudest_.load(), last));
        return 0;
    }

    jack_client_t* client_ = nullptr;
    jack_port_t* in_ = nullptr;
    std::atomic<float> loudest_{0.0f};
    std::atomic<float> last_{0.0f};
};

std::vector<std::uint8_t> DataSet(SynthAddress address, std::uint8_t value) {
    std::vector<std::uint8_t> message(1 + SysExMessage::kDataOverhead);
    EncodeMessage(0x10, message.data(), &value, 1, SysExMessage::kDT1, address);
    return message;
}

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// An edit reaches a held note; then the server goes away mid-note: the
// sound says so, the instrument goes on, and closing does not wait.
TEST(LiveSoundJack, AHeldNoteHearsAnEditThenTheServerGoesAwayAndItFallsSilent) {
    if (!JackServer::Installed()) {
        SKIP_OR_FAIL("jackd is not installed; tools/install-deps.sh installs jackd2");
    }
    std::optional<JackServer> jack(std::in_place, 64);
    if (!jack->Running()) {
        SKIP_OR_FAIL("jackd -d dummy did not start within seconds");
    }
    VirtualD10Device device(VirtualD10Options{}, WireTiming{},
                            [](std::span<const std::uint8_t>) {});
    const std::string name = "live-sound-" + std::to_string(getpid());
    std::optional<LiveSound> sound(std::in_place, device,
                                   AudioOptions{AudioChoice::Jack, name, false});
    ASSERT_TRUE(sound->Playing()) << sound->Status();
    {
        Ear ear;
        ASSERT_TRUE(ear.Open());
        ASSERT_EQ(ear.Hear(name + ":out_left"), 0);
        device.Post({0x90, 60, 110}); // held from here on
        EXPECT_TRUE(WaitUntil([&] { return ear.Loudest() > 0.01f; }, 3s))
            << "loudest sample " << ear.Loudest();
        // Exclusive data reaches the held note: part 1's volume to 0.
        device.Post(DataSet(OffsetAddress(kSystemAreaStart, kSystemVolume), 0));
        EXPECT_TRUE(WaitUntil([&] { return ear.LastPeriod() < 1e-4f; }, 3s))
            << "last period's loudest sample " << ear.LastPeriod();
    }

    jack.reset();
    EXPECT_TRUE(WaitUntil([&] { return !sound->Playing(); }, 5s));
    EXPECT_EQ(sound->Status(), "silent: the JACK server has gone away");
    // The instrument goes on taking messages, and the sound closes at once.
    device.Post({0x80, 60, 0});
    device.Post({0x90, 64, 110});
    device.WaitIdle();
    const auto closing = std::chrono::steady_clock::now();
    sound.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - closing, 2s);
}

} // namespace
} // namespace varnock::testsupport
