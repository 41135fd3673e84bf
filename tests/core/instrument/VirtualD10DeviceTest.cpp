#include "core/instrument/VirtualD10Device.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace varnock {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

const WireTiming kCable{true, std::chrono::microseconds(0)};
// RQ1 for the first byte of the system area, the master tune.
const Bytes kTuneRequest{0xF0, 0x41, 0x10, 0x16, 0x11, 0x10, 0x00,
                         0x00, 0x00, 0x00, 0x01, 0x6F, 0xF7};

Bytes TuneDataSet(std::uint8_t tune) {
    const auto sum = static_cast<std::uint8_t>((128 - (0x10 + tune) % 128) % 128);
    return {0xF0, 0x41, 0x10, 0x16, 0x12, 0x10, 0x00, 0x00, tune, sum, 0xF7};
}

// A DT1 of the first six system bytes, the master tune first: 16 bytes.
Bytes SystemDataSet(std::uint8_t tune) {
    const auto sum = static_cast<std::uint8_t>((128 - (0x10 + tune) % 128) % 128);
    return {0xF0, 0x41, 0x10, 0x16, 0x12, 0x10, 0x00, 0x00, tune, 0, 0, 0, 0, 0, sum, 0xF7};
}

std::uint8_t Tune(VirtualD10Device& device) {
    return device.With(
        [](VirtualD10& d10) { return d10.Memory().Bytes(InstrumentArea::System)[0]; });
}

// Waits up to limit for flag; true when it was set.
bool WaitFor(const std::atomic<bool>& flag, std::chrono::milliseconds limit) {
    const auto until = Clock::now() + limit;
    while (!flag && Clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return flag;
}

// The totals the device reports on its thread, as last reported.
class DropRecord {
  public:
    VirtualD10Device::DropLog Log() {
        return [this](const DropCount& dropped) {
            std::lock_guard lock(mutex_);
            last_ = dropped;
        };
    }
    DropCount Last() {
        std::lock_guard lock(mutex_);
        return last_;
    }

  private:
    std::mutex mutex_;
    DropCount last_;
};

// Notes flooding in far faster than a cable could carry them: the answer to
// a request after them must still come within the link's time-out, and
// every note is either taken or counted as dropped.
TEST(VirtualD10DeviceQueue, AFloodOfNotesCannotHoldBackAnAnswer) {
    std::atomic<bool> answered{false};
    DropRecord drops;
    VirtualD10Device device(
        {}, kCable, [&](std::span<const std::uint8_t>) { answered = true; }, {}, drops.Log());
    constexpr int kNotes = 10000; // 9.6 s of cable time
    for (int i = 0; i < kNotes; ++i) {
        device.Post({0x90, static_cast<std::uint8_t>(i % 128), 0x40});
    }
    device.Post(kTuneRequest);
    EXPECT_TRUE(WaitFor(answered, std::chrono::milliseconds(800)));
    device.WaitIdle();
    const DropCount dropped = drops.Last();
    EXPECT_GT(dropped.shortMessages, 9000u);
    EXPECT_EQ(dropped.exclusive, 0u);
    EXPECT_EQ(dropped.shortMessages + device.MessagesTaken(), kNotes + 1u);
}

// Notes, then exclusive messages enough to fill the whole queue: the notes
// give way to them; once nothing short is left, exclusive messages go too.
TEST(VirtualD10DeviceQueue, NotesGiveWayToExclusiveMessages) {
    DropRecord drops;
    const WireTiming slow{true, std::chrono::seconds(30)};
    VirtualD10Device device(
        {}, slow, [](std::span<const std::uint8_t>) {}, {}, drops.Log());
    device.Post(kTuneRequest); // its answer holds the line for the whole test
    while (device.MessagesTaken() == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    constexpr int kNotes = 100;
    for (int i = 0; i < kNotes; ++i) {
        device.Post({0x90, 0x3C, 0x40});
    }
    const std::size_t fill = kQueueBytes / SystemDataSet(0).size();
    ASSERT_EQ(fill * SystemDataSet(0).size(), kQueueBytes);
    for (std::size_t i = 0; i < fill; ++i) {
        device.Post(SystemDataSet(static_cast<std::uint8_t>(i % 100)));
    }
    device.Post(SystemDataSet(100)); // no room whatever goes
    device.Stop();
    const DropCount dropped = drops.Last();
    EXPECT_EQ(dropped.shortMessages, kNotes);
    EXPECT_EQ(dropped.exclusive, 1u);
    EXPECT_EQ(device.MessagesTaken(), 1 + fill);
    EXPECT_EQ(Tune(device), (fill - 1) % 100);
}

// Going away takes what is queued at once: nothing posted is lost and
// nothing waits for the cable.
TEST(VirtualD10DeviceQueue, StopTakesTheQueueAtOnceWithoutAnswering) {
    std::atomic<bool> answered{false};
    VirtualD10Device device({}, kCable, [&](std::span<const std::uint8_t>) { answered = true; });
    constexpr int kDataSets = 2000; // 7 s of cable time
    for (int i = 0; i < kDataSets; ++i) {
        device.Post(TuneDataSet(static_cast<std::uint8_t>(i % 100)));
    }
    device.Post(kTuneRequest);
    const auto start = Clock::now();
    device.Stop();
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(500));
    EXPECT_EQ(device.MessagesTaken(), kDataSets + 1u);
    EXPECT_EQ(Tune(device), (kDataSets - 1) % 100);
    EXPECT_FALSE(answered);
    device.Post(TuneDataSet(7));
    device.WaitIdle();
    EXPECT_EQ(Tune(device), (kDataSets - 1) % 100) << "nothing is taken after Stop";
}

// Each watcher hears of every message, a note as well as a data set, once the
// instrument holds what it brought; a removed one hears of nothing more.
TEST(VirtualD10DeviceWatchers, EachHearsOfEveryMessageOnceItIsTaken) {
    VirtualD10Device device({}, {}, [](std::span<const std::uint8_t>) {});
    std::vector<std::uint8_t> tunesSeen;
    int second = 0;
    const int firstId = device.AddOnTaken(
        [&](std::span<const std::uint8_t>) { tunesSeen.push_back(Tune(device)); });
    const int secondId = device.AddOnTaken([&](std::span<const std::uint8_t>) { ++second; });
    EXPECT_NE(firstId, secondId);
    device.Post(TuneDataSet(21));
    device.Post({0x90, 60, 100});
    device.WaitIdle();
    device.RemoveOnTaken(firstId);
    device.Post(TuneDataSet(22));
    device.WaitIdle();
    EXPECT_EQ(tunesSeen, (std::vector<std::uint8_t>{21, 21}));
    EXPECT_EQ(second, 3);
}

} // namespace
} // namespace varnock
