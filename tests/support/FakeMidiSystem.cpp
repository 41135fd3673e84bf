/*
 * Keeps both devices' state in the system itself; the port objects handed out are thin handles
 * that report back to it. Output goes through Take, which records it and can call onLongSent,
 * whose answer may come back through Deliver or DeliverAt. Input reaches the receiver through the
 * driver held in input_, either at once or when a clock tick finds it due. Destroying a handle
 * closes its device and lets it be opened again, so handles must not outlive the system.
 */
#include "tests/support/FakeMidiSystem.h"

#include "core/midi/SysExMessage.h"

namespace varnock::testsupport {

class FakeMidiSystem::Input : public MidiInput {
  public:
    explicit Input(FakeMidiSystem& system) : system_(system) {}
    ~Input() override {
        system_.input_.reset();
        ++system_.inputCloses_;
    }
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

  private:
    FakeMidiSystem& system_;
};

class FakeMidiSystem::Output : public MidiOutput {
  public:
    explicit Output(FakeMidiSystem& system) : system_(system) {}
    ~Output() override {
        system_.outputOpen_ = false;
        ++system_.outputCloses_;
    }
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    MidiError::Code Send(std::span<const std::uint8_t> message) override {
        return static_cast<MidiError::Code>(system_.Take(Bytes(message.begin(), message.end())));
    }
    // Returns at once and notes the position: after two long messages it records 2. ClearSent
    // restarts that count but keeps the waits already noted.
    void WaitPlayed() override { system_.playedWaits_.push_back(system_.longSent_.size()); }
    bool Paced() const override { return system_.paced; }

  private:
    FakeMidiSystem& system_;
};

FakeMidiSystem::FakeMidiSystem(FakeClock& clock) {
    // The clock keeps this pointer and has no call to remove it, so it must not tick after the
    // system is gone.
    clock.OnTick([this](std::uint32_t now) { DeliverDue(now); });
}

int FakeMidiSystem::Next(std::deque<int>& errors) {
    // An entry of 0 in a script lets that one call through, so a later call can be the one that
    // fails.
    if (errors.empty()) {
        return MidiError::kNoError;
    }
    const int code = errors.front();
    errors.pop_front();
    return code;
}

void FakeMidiSystem::Deliver(const Bytes& bytes) {
    // With no input open the bytes are dropped, including scheduled ones that fall due then.
    if (input_) {
        input_->Receive(bytes.data(), bytes.size());
    }
}

void FakeMidiSystem::DeliverAt(std::uint32_t tick, Bytes bytes) {
    scheduled_.emplace(tick, std::move(bytes));
}

void FakeMidiSystem::DeliverDue(std::uint32_t now) {
    // Entries of the same tick go out in the order they were added. With entries at 10, 10 and 15,
    // tick 12 delivers the first two.
    while (!scheduled_.empty() && TickReached(now, scheduled_.begin()->first)) {
        const Bytes bytes = std::move(scheduled_.begin()->second);
        // Erased before delivery, and the map's start is looked up afresh each round, so a
        // receiver may schedule more input from inside Deliver.
        scheduled_.erase(scheduled_.begin());
        Deliver(bytes);
    }
}

void FakeMidiSystem::ClearSent() {
    longSent_.clear();
    shortSent_.clear();
}

OpenedPort<MidiInput> FakeMidiSystem::OpenInput(int device, MidiReceiver& receiver) {
    // The script is consulted first, so an open with a bad device number uses up an entry too.
    if (const int code = Next(inputOpenErrors)) {
        return OpenedPort<MidiInput>::Failed(code, openFailure);
    }
    if (device < 0 || device >= InputCount()) {
        return OpenedPort<MidiInput>::Failed(MidiError::kBadDeviceId, openFailure);
    }
    if (input_) {
        return OpenedPort<MidiInput>::Failed(MidiError::kAllocated, openFailure);
    }
    input_ = std::make_unique<MidiInputDriver>(receiver);
    ++inputOpens_;
    OpenedPort<MidiInput> opened;
    opened.port = std::make_unique<Input>(*this);
    return opened;
}

OpenedPort<MidiOutput> FakeMidiSystem::OpenOutput(int device) {
    if (const int code = Next(outputOpenErrors)) {
        return OpenedPort<MidiOutput>::Failed(code, openFailure);
    }
    if (device < 0 || device >= OutputCount()) {
        return OpenedPort<MidiOutput>::Failed(MidiError::kBadDeviceId, openFailure);
    }
    if (outputOpen_) {
        return OpenedPort<MidiOutput>::Failed(MidiError::kAllocated, openFailure);
    }
    outputOpen_ = true;
    ++outputOpens_;
    OpenedPort<MidiOutput> opened;
    opened.port = std::make_unique<Output>(*this);
    return opened;
}

int FakeMidiSystem::Take(const Bytes& message) {
    // Short messages leave sendErrors untouched, so the script counts exclusive messages alone.
    // The message must not be empty.
    if (message.front() != SysExMessage::kStart) {
        shortSent_.push_back(Packed(message));
        return MidiError::kNoError;
    }
    if (const int code = Next(sendErrors)) {
        return code;
    }
    longSent_.push_back(message);
    // Called after recording, so the callback already finds the message in LongSent(); a failed
    // send is neither recorded nor heard.
    if (onLongSent) {
        onLongSent(message);
    }
    return MidiError::kNoError;
}

std::uint32_t Packed(const Bytes& message) {
    std::uint32_t packed = 0;
    for (std::size_t i = 0; i < message.size() && i < 3; ++i) {
        // The first byte lands lowest: 90 3C 40 becomes 0x403C90. Missing bytes stay 0, and those
        // past the third are ignored.
        packed |= std::uint32_t{message[i]} << (8 * i);
    }
    return packed;
}

} // namespace varnock::testsupport
