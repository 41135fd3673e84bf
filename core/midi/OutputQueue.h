#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/midi/ForwardingMidiSystem.h"
#include "core/midi/PaceClock.h"
#include "core/midi/WirePacer.h"

namespace varnock {

// A MidiSystem in front of another whose output goes through a queue that
// one writer thread drains, so a sender never waits for the cable. SendLong
// copies the message and returns; its header is free at once. The writer
// hands each message over in order and, while the device answers that it
// still plays, sleeps until the message's wire time has passed. A DT1 for
// the address and length of one still waiting replaces it where no message
// behind it could see the difference; an RQ1 returns only once it and
// everything before it has been handed over (its answer may come while it
// still plays). When the device has refused
// the waiting message for kSendWaitLimitMs, the next send is refused with
// the device's code, so that the sender's own error box comes on its thread;
// the device then gets another second. One output may be open at a time;
// input passes through untouched.
class OutputQueue : public ForwardingMidiSystem {
  public:
    OutputQueue(MidiSystem& inner, PaceClock& clock);
    ~OutputQueue() override;
    OutputQueue(const OutputQueue&) = delete;
    OutputQueue& operator=(const OutputQueue&) = delete;

    // Returns once everything queued has been handed over and played, or the
    // device has refused it for the limit.
    void Drain();

    int OpenOutput(MidiHandle& handle, int device, MidiCallback callback,
                   std::uintptr_t instance) override;
    // Both let the writer hand over what waits first (within the limit).
    int CloseOutput(MidiHandle handle) override;
    int ResetOutput(MidiHandle handle) override;
    int SendLong(MidiHandle handle, MidiHeader* header) override;
    int ReleaseLong(MidiHandle handle, MidiHeader* header) override;
    int SendShort(MidiHandle handle, std::uint32_t message) override;
    int WaitPlayed(MidiHandle handle) override;

  private:
    struct Waiting {
        std::vector<std::uint8_t> bytes; // empty: a short message
        std::uint32_t shortMessage = 0;
        std::uint64_t ticket = 0;
    };

    void Start();
    void Stop();
    void Run();
    bool Refused(std::int64_t now) const;
    int TakeRefusal(std::int64_t now);
    bool Coalesce(const std::vector<std::uint8_t>& bytes);
    // playing: the long message the device took, until it has played.
    int HandOver(const Waiting& item, std::unique_ptr<OutputMessage>& playing);
    int HandOverLong(const std::vector<std::uint8_t>& bytes,
                     std::unique_ptr<OutputMessage>& playing);
    int AwaitRelease(OutputMessage& message);
    void ReleaseFinished();

    PaceClock& clock_;
    MidiHandle handle_ = kNoHandle;
    std::thread writer_;

    std::mutex mutex_;
    std::condition_variable wake_;    // the writer: something to send, or stop
    std::condition_variable changed_; // the senders: handed over or refused
    std::deque<Waiting> waiting_;
    std::uint64_t nextTicket_ = 1;
    std::uint64_t handedThrough_ = 0;
    bool busy_ = false;
    bool stopping_ = false;
    int refusedCode_ = MidiError::kNoError;
    std::int64_t refusedSince_ = 0;

    // The writer's own.
    std::int64_t wireFreeAt_ = 0;
    std::int64_t handedAt_ = 0;
    std::vector<std::unique_ptr<OutputMessage>> unreleased_;
};

} // namespace varnock
