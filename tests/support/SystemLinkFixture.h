#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <utility>

#include "core/midi/Clock.h"
#include "core/midi/MidiLink.h"
#include "core/midi/MidiPorts.h"
#include "tests/support/Bytes.h"
#include "tests/support/ScriptedPrompter.h"

namespace varnock::testsupport {

// The link over a real MIDI system (JACK, the ALSA sequencer) to whatever
// stands at the other end of the test, with a scripted prompter and the
// steady clock, its ports closed before the system goes.
template <typename System> class SystemLinkFixture : public ::testing::Test {
  protected:
    // The device number of the other end's input (input true) or output.
    using Finder = std::function<int(MidiSystem& system, bool input)>;

    // Opens the link's ports, unpaced, on the devices find gives.
    void OpenLink(std::unique_ptr<System> system, const Finder& find) {
        system_ = std::move(system);
        system_->SetPacing(false);
        link_ = std::make_unique<MidiLink>(ports_, *system_, clock_, prompter_);
        const int in = find(*system_, true);
        const int out = find(*system_, false);
        ASSERT_GE(in, 0);
        ASSERT_GE(out, 0);
        link_->inDevice = static_cast<std::uint16_t>(in);
        link_->outDevice = static_cast<std::uint16_t>(out);
        ASSERT_EQ(OpenMidiPorts(*link_), 0);
    }
    void TearDown() override {
        if (system_) {
            CloseInput(*system_, ports_.in);
            CloseOutput(*system_, ports_.out);
        }
        link_.reset();
        system_.reset();
    }
    // The next exclusive message on the link's input within timeout, or none.
    Bytes Next(std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
        InputMessage message;
        const auto deadline = clock_.Milliseconds() + static_cast<std::uint32_t>(timeout.count());
        if (!ports_.in.Take(clock_, deadline, message)) {
            return {};
        }
        return Bytes(message.Bytes().begin(), message.Bytes().end());
    }
    // Whether done came true within timeout.
    template <typename Done>
    static bool WaitFor(Done done, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
        const auto until = std::chrono::steady_clock::now() + timeout;
        while (!done() && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }

    SteadyClock clock_;
    ScriptedPrompter prompter_;
    std::unique_ptr<System> system_;
    MidiPorts ports_;
    std::unique_ptr<MidiLink> link_;
};

} // namespace varnock::testsupport
