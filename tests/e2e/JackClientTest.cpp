#include "drivers/jack/JackClient.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <unistd.h>

#include "core/midi/MidiSystem.h"
#include "tests/support/JackServer.h"

namespace varnock::testsupport {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The process id keeps the names apart when several test processes run at once.
const std::string kSender = "varnock-sender-" + std::to_string(getpid());
const std::string kReceiver = "varnock-receiver-" + std::to_string(getpid());

// Two clients on a private server, the sender's output connected to the
// receiver's input, which keeps every byte it hears.
class JackClientPair : public ::testing::Test {
  protected:
    // The order matters: the clients need a running server, and the connection needs the
    // receiver's port. A skip or a failed assertion leaves the later pointers null, which TearDown
    // can reset without harm.
    void SetUp() override {
        if (!JackServer::Installed()) {
            GTEST_SKIP() << "jackd is not installed";
        }
        jack_ = std::make_unique<JackServer>(256);
        ASSERT_TRUE(jack_->Running()) << "jackd -d dummy did not start";
        int code = 0;
        receiver_ = JackClient::Open({kReceiver, "in", "",
                                      [this](const std::uint8_t* bytes, std::size_t length) {
                                          // The callback and Heard() share heard_ and events_, so
                                          // both take the lock. One call counts as one event.
                                          std::lock_guard lock(mutex_);
                                          heard_.insert(heard_.end(), bytes, bytes + length);
                                          ++events_;
                                      }},
                                     code);
        ASSERT_TRUE(receiver_) << code;
        sender_ = JackClient::Open({kSender, "", "out", {}}, code);
        ASSERT_TRUE(sender_) << code;
        ASSERT_EQ(sender_->ConnectTo(receiver_->InputName()), 0);
    }
    void TearDown() override {
        // The clients close while their server is still there.
        sender_.reset();
        receiver_.reset();
        jack_.reset();
    }
    // The bytes heard once count of them have come, or after two seconds.
    Bytes Heard(std::size_t count, int& events) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        for (;;) {
            {
                // The lock ends with this block, before the sleep, so the callback can add bytes
                // in between. At the deadline whatever has come is returned, and the caller's
                // comparison shows what is missing instead of hanging.
                std::lock_guard lock(mutex_);
                if (heard_.size() >= count || std::chrono::steady_clock::now() >= until) {
                    events = events_;
                    return heard_;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    std::unique_ptr<JackServer> jack_;
    // The mutex, the bytes and the counter stand ahead of receiver_ because members are destroyed
    // in reverse order, and its callback uses them.
    std::mutex mutex_;
    Bytes heard_;
    int events_ = 0;
    std::unique_ptr<JackClient> receiver_;
    std::unique_ptr<JackClient> sender_;
};

TEST_F(JackClientPair, AMessageLargerThanOneEventArrivesWholeInConsecutiveEvents) {
    Bytes message(40000);
    for (std::size_t i = 0; i < message.size(); ++i) {
        // Stays within 0 to 126, so no byte inside looks like a status byte. The period of 127
        // does not divide a power of two, so pieces of such a size that were lost or swapped would
        // break the pattern.
        message[i] = static_cast<std::uint8_t>(i % 127);
    }
    message.front() = 0xF0;
    message.back() = 0xF7;
    ASSERT_EQ(sender_->Send(message), 0);
    int events = 0;
    EXPECT_EQ(Heard(message.size(), events), message);
    // Only a lower bound, since the size of each piece is left to the client.
    EXPECT_GE(events, 2);
}

TEST_F(JackClientPair, MessagesKeepTheirOrderAndBoundaries) {
    const Bytes first{0xF0, 0x41, 0x10, 0x16, 0x12, 0x10, 0x00, 0x00, 0x05, 0x6B, 0xF7};
    const Bytes second{0x90, 0x3C, 0x40};
    ASSERT_EQ(sender_->Send(first), 0);
    ASSERT_EQ(sender_->Send(second), 0);
    Bytes both = first;
    both.insert(both.end(), second.begin(), second.end());
    int events = 0;
    EXPECT_EQ(Heard(both.size(), events), both);
    // Two sends must give two events: the 11 and the 3 bytes are neither joined nor split.
    EXPECT_EQ(events, 2);
}

TEST_F(JackClientPair, WhatCanNeverFitIsRefusedNotDropped) {
    // 65536 bytes are refused at once with an error, while the 40000 of the earlier test are
    // accepted.
    EXPECT_EQ(sender_->Send(Bytes(1 << 16, 0x00)), MidiError::kInvalidParam);
    EXPECT_EQ(sender_->Send(Bytes{}), MidiError::kInvalidParam);
    EXPECT_EQ(receiver_->Send(Bytes{0xF8}), MidiError::kInvalidHandle) << "it has no output";
}

// The user quits the server under a running program: the client is told,
// and closing it afterwards, as every program does on its way out, is safe.
TEST_F(JackClientPair, AServerThatShutsDownIsToldAndItsClientsCloseSafely) {
    std::atomic<bool> told{false};
    const int watch = sender_->Watch([&] { told = told || sender_->Gone(); });
    jack_->Stop();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!told && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(told);
    EXPECT_NE(sender_->Send(Bytes{0xF8}), MidiError::kNoError) << "nothing carries it any more";
    // Asking the server, as a program does to tell why, must not spoil the close.
    std::vector<std::string> sources;
    std::vector<std::string> destinations;
    EXPECT_EQ(JackClient::ListPorts(kSender, sources, destinations), MidiError::kNoDriver);
    sender_->Unwatch(watch);
    sender_.reset();
    receiver_.reset();
}

// A jackd started behind the client's back would speak on the captured stderr.
TEST(JackClientAlone, WithoutAServerNothingOpensAndNoneIsStarted) {
    // Names a default server that nobody runs, so a jackd already active on the machine is not
    // found by accident.
    setenv("JACK_DEFAULT_SERVER", "varnock-nobody-here", 1);
    unsetenv("JACK_NO_START_SERVER"); // the client's own option must keep jackd from starting
    int code = 0;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(JackClient::Open({"varnock-alone", "in", "out", {}}, code));
    EXPECT_EQ(code, MidiError::kNoDriver);
    std::vector<std::string> sources;
    std::vector<std::string> destinations;
    EXPECT_EQ(JackClient::ListPorts("varnock-alone", sources, destinations), MidiError::kNoDriver);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    unsetenv("JACK_DEFAULT_SERVER");
}

} // namespace
} // namespace varnock::testsupport
