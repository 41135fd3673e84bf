// The built-in instrument's sound over JACK when its server goes away and
// another comes: silent and saying why meanwhile, playing again once found.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <span>
#include <thread>

#include "core/instrument/VirtualD10Device.h"
#include "drivers/audio/LiveSound.h"
#include "tests/support/JackServer.h"

namespace varnock::testsupport {
namespace {

TEST(LiveSoundOverJack, AServerThatGoesAwayIsFoundAgainWhenOneReturns) {
    if (!JackServer::Installed()) {
        GTEST_SKIP() << "jackd is not installed";
    }
    VirtualD10Device device({}, {}, [](std::span<const std::uint8_t>) {});
    auto jack = std::make_unique<JackServer>(64);
    ASSERT_TRUE(jack->Running()) << "jackd -d dummy did not start";
    LiveSound sound(device, {AudioChoice::Jack, "varnock-refind", false});
    ASSERT_TRUE(sound.Playing()) << sound.Status();

    jack.reset();
    // libjack tells of the shutdown on a thread of its own, soon after.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (sound.Playing() && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_FALSE(sound.Playing());
    EXPECT_EQ(sound.Status(), "silent: the JACK server has gone away");
    EXPECT_FALSE(sound.Refind()) << "no server to find";

    jack = std::make_unique<JackServer>(64);
    ASSERT_TRUE(jack->Running()) << "jackd -d dummy did not start again";
    EXPECT_TRUE(sound.Refind()) << sound.Status();
    EXPECT_EQ(sound.Status().rfind("JACK varnock-refind at ", 0), 0u) << sound.Status();
}

} // namespace
} // namespace varnock::testsupport
