#include "core/midi/OutputQueue.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/midi/MidiLink.h"
#include "core/midi/SysExMessage.h"

namespace varnock {

namespace {

constexpr std::int64_t kLimitUs = std::int64_t{kSendWaitLimitMs} * 1000;

using Message = std::vector<std::uint8_t>;

bool HasCommand(const Message& bytes, std::uint8_t command) {
    return bytes.size() > SysExMessage::kDataOverhead && bytes[0] == SysExMessage::kStart &&
           bytes[SysExMessage::kManufacturerOffset] == SysExMessage::kRolandId &&
           bytes[SysExMessage::kCommandOffset] == command;
}

// Half open: end is the first address after the data.
struct Span {
    std::uint32_t first;
    std::uint32_t end;
};

Span Written(const Message& bytes) {
    const std::uint8_t* address = bytes.data() + SysExMessage::kAddressOffset;
    const std::uint32_t first =
        (std::uint32_t{address[0]} << 14) | (std::uint32_t{address[1]} << 7) | address[2];
    return {first, first + static_cast<std::uint32_t>(bytes.size() - SysExMessage::kDataOverhead)};
}

// The same instrument, address and length: the later one sets every byte the
// earlier would.
bool SameTarget(const Message& a, const Message& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.begin() + SysExMessage::kBodyOffset, b.begin());
}

bool Disjoint(Span a, Span b) {
    return a.end <= b.first || b.end <= a.first;
}

// The queue in front of one open device, and its writer thread.
class QueuedOutput : public MidiOutput {
  public:
    QueuedOutput(std::unique_ptr<MidiOutput> device, PaceClock& clock)
        : device_(std::move(device)), clock_(clock), writer_([this] { Run(); }) {}
    ~QueuedOutput() override;
    QueuedOutput(const QueuedOutput&) = delete;
    QueuedOutput& operator=(const QueuedOutput&) = delete;

    MidiError::Code Send(std::span<const std::uint8_t> message) override;
    // Returns once everything queued has been handed over and played, or the
    // device has refused it for the limit.
    void WaitPlayed() override;

  private:
    struct Waiting {
        Message bytes;
        std::uint64_t ticket = 0;
    };

    void Run();
    bool Refused(std::int64_t now) const;
    MidiError::Code TakeRefusal(std::int64_t now);
    bool Coalesce(const Message& bytes);
    MidiError::Code HandOver(const Message& bytes);
    bool HandOverAtOnce(const Message& bytes, std::unique_lock<std::mutex>& lock);
    void LetPlay(std::size_t bytes);

    std::unique_ptr<MidiOutput> device_;
    PaceClock& clock_;

    std::mutex mutex_;
    std::condition_variable wake_;    // the writer: something to send, or stop
    std::condition_variable changed_; // the senders: handed over or refused
    std::deque<Waiting> waiting_;
    std::uint64_t nextTicket_ = 1;
    std::uint64_t handedThrough_ = 0;
    bool busy_ = false;
    bool stopping_ = false;
    MidiError::Code refusedCode_ = MidiError::kNoError;
    std::int64_t refusedSince_ = 0;

    // The writer's own.
    std::int64_t wireFreeAt_ = 0;
    std::thread writer_; // last: starts once everything it uses is there
};

QueuedOutput::~QueuedOutput() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    writer_.join();
}

bool QueuedOutput::Refused(std::int64_t now) const {
    return refusedCode_ != MidiError::kNoError && now - refusedSince_ >= kLimitUs;
}

// The device's code once it has refused for the limit; the next second starts.
MidiError::Code QueuedOutput::TakeRefusal(std::int64_t now) {
    if (!Refused(now)) {
        return MidiError::kNoError;
    }
    refusedSince_ = now;
    return refusedCode_;
}

bool QueuedOutput::Coalesce(const Message& bytes) {
    const Span span = Written(bytes);
    for (auto it = waiting_.rbegin(); it != waiting_.rend(); ++it) {
        if (HasCommand(it->bytes, SysExMessage::kDT1) && SameTarget(it->bytes, bytes)) {
            it->bytes = bytes;
            return true;
        }
        // Only data sets to other bytes may be passed over.
        if (!HasCommand(it->bytes, SysExMessage::kDT1) || !Disjoint(Written(it->bytes), span)) {
            return false;
        }
    }
    return false;
}

MidiError::Code QueuedOutput::Send(std::span<const std::uint8_t> message) {
    if (message.empty()) {
        return MidiError::kInvalidParam;
    }
    Message bytes(message.begin(), message.end());
    std::unique_lock lock(mutex_);
    if (const MidiError::Code code = TakeRefusal(clock_.Microseconds())) {
        return code;
    }
    const bool request = HasCommand(bytes, SysExMessage::kRQ1);
    if (HasCommand(bytes, SysExMessage::kDT1) && Coalesce(bytes)) {
        return MidiError::kNoError;
    }
    if (HandOverAtOnce(bytes, lock)) {
        return MidiError::kNoError;
    }
    const std::uint64_t ticket = nextTicket_++;
    waiting_.push_back({std::move(bytes), ticket});
    wake_.notify_one();
    if (!request) {
        return MidiError::kNoError;
    }
    // The answer must find the instrument with every earlier send taken in.
    for (;;) {
        changed_.wait(lock, [&] { return handedThrough_ >= ticket || refusedCode_ != 0; });
        if (handedThrough_ >= ticket) {
            return MidiError::kNoError;
        }
        if (const MidiError::Code code = TakeRefusal(clock_.Microseconds())) {
            std::erase_if(waiting_, [&](const Waiting& item) { return item.ticket == ticket; });
            return code;
        }
        changed_.wait(lock); // refused, not yet for the limit
    }
}

// With nothing ahead of it and no cable to pace, the message goes to the
// device on the sender's own thread: a request's answer then need not wait
// for the writer to wake. A refusal leaves it to the writer.
bool QueuedOutput::HandOverAtOnce(const Message& bytes, std::unique_lock<std::mutex>& lock) {
    if (!waiting_.empty() || busy_ || refusedCode_ != MidiError::kNoError || device_->Paced()) {
        return false;
    }
    busy_ = true;
    lock.unlock();
    const MidiError::Code code = device_->Send(bytes);
    lock.lock();
    busy_ = false;
    wake_.notify_one();
    changed_.notify_all();
    return code == MidiError::kNoError;
}

void QueuedOutput::WaitPlayed() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock,
                  [&] { return (waiting_.empty() && !busy_) || Refused(clock_.Microseconds()); });
}

void QueuedOutput::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        // A sender handing over at once goes first: its message came before.
        wake_.wait(lock, [&] { return (stopping_ || !waiting_.empty()) && !busy_; });
        if (waiting_.empty()) {
            return;
        }
        const Waiting item = std::move(waiting_.front());
        waiting_.pop_front();
        busy_ = true;
        lock.unlock();
        const MidiError::Code code = HandOver(item.bytes);
        lock.lock();
        // A request's answer may come while the request itself still plays.
        handedThrough_ = item.ticket;
        if (code != MidiError::kNoError) {
            waiting_.clear(); // closing on a device that takes nothing
        }
        changed_.notify_all();
        lock.unlock();
        if (code == MidiError::kNoError) {
            LetPlay(item.bytes.size());
        }
        lock.lock();
        busy_ = false;
        changed_.notify_all();
    }
}

// Tries until the device takes it; gives up only when closing.
MidiError::Code QueuedOutput::HandOver(const Message& bytes) {
    for (;;) {
        const MidiError::Code code = device_->Send(bytes);
        const std::int64_t now = clock_.Microseconds();
        std::unique_lock lock(mutex_);
        if (code == MidiError::kNoError) {
            refusedCode_ = MidiError::kNoError;
            return code;
        }
        if (refusedCode_ == MidiError::kNoError) {
            refusedSince_ = now;
        }
        refusedCode_ = code;
        changed_.notify_all();
        if (stopping_ && now - refusedSince_ >= kLimitUs) {
            refusedCode_ = MidiError::kNoError;
            return code;
        }
        lock.unlock();
        clock_.SleepUntil(now + WireTimeUs(bytes.size()));
    }
}

// A device that plays like a cable has the message on the wire for its wire
// time after the one before it.
void QueuedOutput::LetPlay(std::size_t bytes) {
    if (!device_->Paced()) {
        return;
    }
    wireFreeAt_ = std::max(clock_.Microseconds(), wireFreeAt_) + WireTimeUs(bytes);
    clock_.SleepUntil(wireFreeAt_);
}

} // namespace

OpenedPort<MidiOutput> OutputQueue::OpenOutput(int device) {
    OpenedPort<MidiOutput> opened = inner_.OpenOutput(device);
    if (opened.port) {
        opened.port = std::make_unique<QueuedOutput>(std::move(opened.port), clock_);
    }
    return opened;
}

} // namespace varnock
