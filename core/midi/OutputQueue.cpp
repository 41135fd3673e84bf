/*
 * Decouples senders from the speed of the MIDI cable. Senders put copies of their messages into
 * waiting_, and one writer thread, alive only while an output is open, takes them out in order,
 * hands them to the inner system and waits for each long one to play. mutex_ guards the queue, the
 * tickets and the refusal state; calls to the device are made without it, so senders can go on
 * queueing. Refusals travel back through refusedCode_ and refusedSince_, which a later SendLong
 * reports on its own thread.
 */
#include "core/midi/OutputQueue.h"

#include <algorithm>

#include "core/midi/MidiLink.h"
#include "core/midi/SysExMessage.h"

namespace varnock {

namespace {

constexpr std::int64_t kLimitUs = std::int64_t{kSendWaitLimitMs} * 1000;
// After its wire time a message may take a little longer to be let go.
constexpr std::int64_t kRecheckUs = WireTimeUs(1);

// The length test comes first because the fixed offsets are read after it. A short message, whose
// bytes are empty, therefore never matches.
bool HasCommand(const std::vector<std::uint8_t>& bytes, std::uint8_t command) {
    return bytes.size() > SysExMessage::kDataOverhead && bytes[0] == SysExMessage::kStart &&
           bytes[SysExMessage::kManufacturerOffset] == SysExMessage::kRolandId &&
           bytes[SysExMessage::kCommandOffset] == command;
}

// Half open: end is the first address after the data.
struct Span {
    std::uint32_t first;
    std::uint32_t end;
};

// Joins three 7-bit address bytes into a linear number, so 04 01 10 (hex) gives 65536 + 128 + 16 =
// 65680. Needs bytes that passed HasCommand, or the length subtraction would wrap.
Span Written(const std::vector<std::uint8_t>& bytes) {
    const std::uint8_t* address = bytes.data() + SysExMessage::kAddressOffset;
    const std::uint32_t first =
        (std::uint32_t{address[0]} << 14) | (std::uint32_t{address[1]} << 7) | address[2];
    return {first, first + static_cast<std::uint32_t>(bytes.size() - SysExMessage::kDataOverhead)};
}

// The same instrument, address and length: the later one sets every byte the
// earlier would.
bool SameTarget(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.begin() + SysExMessage::kBodyOffset, b.begin());
}

bool Disjoint(Span a, Span b) {
    return a.end <= b.first || b.end <= a.first;
}

} // namespace

OutputQueue::OutputQueue(MidiSystem& inner, PaceClock& clock)
    : ForwardingMidiSystem(inner), clock_(clock) {}

OutputQueue::~OutputQueue() {
    Stop();
}

// Needs the previous writer joined: assigning over a running std::thread ends the program.
void OutputQueue::Start() {
    stopping_ = false;
    writer_ = std::thread([this] { Run(); });
}

// The flag is set under the mutex so that the writer cannot miss it between testing and falling
// asleep. The join comes after unlocking, since the writer needs the mutex to empty the queue.
// Without a running writer this does nothing harmful, so the destructor may call it after a close.
void OutputQueue::Stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (writer_.joinable()) {
        writer_.join();
    }
}

int OutputQueue::OpenOutput(MidiHandle& handle, int device, MidiCallback callback,
                            std::uintptr_t instance) {
    if (handle_ != kNoHandle) {
        return MidiError::kAllocated;
    }
    const int code = inner_.OpenOutput(handle, device, callback, instance);
    if (code == MidiError::kNoError) {
        // Set before the writer starts, because the writer reads handle_ without the lock.
        handle_ = handle;
        Start();
    }
    return code;
}

int OutputQueue::CloseOutput(MidiHandle handle) {
    if (handle != handle_ || handle_ == kNoHandle) {
        return MidiError::kInvalidHandle;
    }
    // The writer must finish while the device is still open. Its kept messages are freed only
    // after the close, as the device may refer to them until then.
    Stop();
    handle_ = kNoHandle;
    const int code = inner_.CloseOutput(handle);
    unreleased_.clear(); // a closed device holds nothing any more
    return code;
}

int OutputQueue::ResetOutput(MidiHandle handle) {
    if (handle != handle_ || handle_ == kNoHandle) {
        return MidiError::kInvalidHandle;
    }
    Stop();
    const int code = inner_.ResetOutput(handle);
    unreleased_.clear();
    Start();
    return code;
}

bool OutputQueue::Refused(std::int64_t now) const {
    // refusedSince_ marks the first refusal of an unbroken row, or the last report. Called with
    // mutex_ held.
    return refusedCode_ != MidiError::kNoError && now - refusedSince_ >= kLimitUs;
}

// The device's code once it has refused for the limit; the next second starts.
int OutputQueue::TakeRefusal(std::int64_t now) {
    if (!Refused(now)) {
        return MidiError::kNoError;
    }
    // Refused since 5.0 s and reported at 6.2 s, the device is not reported again before 7.2 s.
    refusedSince_ = now;
    return refusedCode_;
}

// Called with mutex_ held and a DT1. Searches from the newest message back; the replaced one keeps
// its place and ticket, so the new data goes out ahead of whatever was passed over. A short
// message, a request or an overlapping data set in between ends the search, and the caller queues
// at the end instead.
bool OutputQueue::Coalesce(const std::vector<std::uint8_t>& bytes) {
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

int OutputQueue::SendLong(MidiHandle handle, MidiHeader* header) {
    if (handle != handle_ || handle_ == kNoHandle) {
        return MidiError::kInvalidHandle;
    }
    if (header == nullptr || header->data == nullptr || header->bufferLength == 0) {
        return MidiError::kInvalidParam;
    }
    std::vector<std::uint8_t> bytes(header->data, header->data + header->bufferLength);
    std::unique_lock lock(mutex_);
    if (const int code = TakeRefusal(clock_.Microseconds()); code != MidiError::kNoError) {
        return code;
    }
    // Worked out now because bytes is moved into the queue before the answer is used.
    const bool request = HasCommand(bytes, SysExMessage::kRQ1);
    if (HasCommand(bytes, SysExMessage::kDT1) && Coalesce(bytes)) {
        return MidiError::kNoError;
    }
    const std::uint64_t ticket = nextTicket_++;
    waiting_.push_back({std::move(bytes), 0, ticket});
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
        if (const int code = TakeRefusal(clock_.Microseconds()); code != MidiError::kNoError) {
            // A request still in the queue is taken out, so that it is not sent after its sender
            // has given up.
            std::erase_if(waiting_, [&](const Waiting& item) { return item.ticket == ticket; });
            return code;
        }
        // The wait above returns at once while a refusal stands, so without this one the loop
        // would spin. HandOver signals after each failed try, which brings the time limit up for
        // testing again.
        changed_.wait(lock); // refused, not yet for the limit
    }
}

// Never answers kStillPlaying, since the device plays the queue's own copy and not the caller's
// header.
int OutputQueue::ReleaseLong(MidiHandle handle, MidiHeader*) {
    return handle == handle_ && handle_ != kNoHandle ? MidiError::kNoError
                                                     : MidiError::kInvalidHandle;
}

int OutputQueue::SendShort(MidiHandle handle, std::uint32_t message) {
    if (handle != handle_ || handle_ == kNoHandle) {
        return MidiError::kInvalidHandle;
    }
    // No refusal is taken here; it is left for the next SendLong to report.
    std::lock_guard lock(mutex_);
    waiting_.push_back({{}, message, nextTicket_++});
    wake_.notify_one();
    return MidiError::kNoError;
}

int OutputQueue::WaitPlayed(MidiHandle handle) {
    if (handle != handle_ || handle_ == kNoHandle) {
        return MidiError::kInvalidHandle;
    }
    Drain();
    return MidiError::kNoError;
}

void OutputQueue::Drain() {
    std::unique_lock lock(mutex_);
    // busy_ covers the message the writer has taken out but which has not finished playing; an
    // empty queue alone would end the wait too early.
    changed_.wait(lock,
                  [&] { return (waiting_.empty() && !busy_) || Refused(clock_.Microseconds()); });
}

void OutputQueue::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stopping_ || !waiting_.empty(); });
        // Empty here means stopping, so whatever was queued before the stop is still sent.
        if (waiting_.empty()) {
            return;
        }
        // Once out of the queue, the message can no longer be changed by Coalesce.
        const Waiting item = std::move(waiting_.front());
        waiting_.pop_front();
        busy_ = true;
        lock.unlock();
        std::unique_ptr<OutputMessage> playing;
        const int code = HandOver(item, playing);
        lock.lock();
        // A request's answer may come while the request itself still plays.
        handedThrough_ = item.ticket;
        if (code != MidiError::kNoError) {
            waiting_.clear(); // closing on a device that takes nothing
        }
        changed_.notify_all();
        lock.unlock();
        if (playing && AwaitRelease(*playing) != MidiError::kNoError) {
            // Kept alive because the device has not let go of the buffer; ReleaseFinished asks
            // again before the next message.
            unreleased_.push_back(std::move(playing));
        }
        lock.lock();
        busy_ = false;
        changed_.notify_all();
    }
}

// Tries until the device takes it; gives up only when closing.
int OutputQueue::HandOver(const Waiting& item, std::unique_ptr<OutputMessage>& playing) {
    ReleaseFinished();
    for (;;) {
        const int code = item.bytes.empty() ? inner_.SendShort(handle_, item.shortMessage)
                                            : HandOverLong(item.bytes, playing);
        const std::int64_t now = clock_.Microseconds();
        std::unique_lock lock(mutex_);
        if (code == MidiError::kNoError) {
            refusedCode_ = MidiError::kNoError;
            return code;
        }
        // Only the first refusal sets the time; later tries must not push the limit back.
        if (refusedCode_ == MidiError::kNoError) {
            refusedSince_ = now;
        }
        refusedCode_ = code;
        changed_.notify_all();
        if (stopping_ && now - refusedSince_ >= kLimitUs) {
            // Cleared so that a writer started later does not inherit this refusal.
            refusedCode_ = MidiError::kNoError;
            return code;
        }
        lock.unlock();
        // Sleeps without the lock. A short message has no bytes and counts as one.
        clock_.SleepUntil(now + WireTimeUs(std::max<std::size_t>(item.bytes.size(), 1)));
    }
}

int OutputQueue::HandOverLong(const std::vector<std::uint8_t>& bytes,
                              std::unique_ptr<OutputMessage>& playing) {
    auto message = AllocateOutputMessage();
    const std::size_t length = std::min(bytes.size(), message->data.size());
    std::copy_n(bytes.begin(), length, message->data.begin());
    message->header.bufferLength = static_cast<std::uint32_t>(length);
    const int code = inner_.SendLong(handle_, &message->header);
    if (code == MidiError::kNoError) {
        handedAt_ = clock_.Microseconds();
        // Ownership passes on only when the device took the message; after a refusal the buffer is
        // freed here and the next try makes a new one.
        playing = std::move(message);
    }
    return code;
}

// A device that plays like a cable lets go once the wire time is over; one
// that holds on longer gets the limit, then keeps the message.
int OutputQueue::AwaitRelease(OutputMessage& message) {
    const std::int64_t handedAt = handedAt_;
    // A message handed over while the previous one still plays starts after it. Handed over at
    // 10000 with the wire free at 12000, a message of 3000 microseconds is due to end at 15000,
    // the first moment slept for.
    const std::int64_t start = std::max(handedAt, wireFreeAt_);
    wireFreeAt_ = start + WireTimeUs(message.header.bufferLength);
    int code = inner_.ReleaseLong(handle_, &message.header);
    std::int64_t wake = wireFreeAt_;
    while (code == MidiError::kStillPlaying && wake - handedAt < kLimitUs) {
        clock_.SleepUntil(wake);
        code = inner_.ReleaseLong(handle_, &message.header);
        // Counting from the later of plan and clock keeps the next check ahead of a writer that
        // woke late.
        wake = std::max(wake, clock_.Microseconds()) + kRecheckUs;
    }
    return code;
}

void OutputQueue::ReleaseFinished() {
    std::erase_if(unreleased_, [&](const std::unique_ptr<OutputMessage>& message) {
        return inner_.ReleaseLong(handle_, &message->header) == MidiError::kNoError;
    });
}

} // namespace varnock
