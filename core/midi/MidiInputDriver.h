#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "core/midi/Clock.h"
#include "core/midi/MidiStreamParser.h"
#include "core/porthub/MidiPorts.h"

namespace varnock {

// The receiving half of a MidiSystem device: takes the bytes the driver
// thread receives, fills the one buffer the program has given back and
// calls the program's callback, so every MidiSystem keeps the same input
// contract. A message that finds no buffer is lost; the callback hears of
// it as kMimLongUnbuffered. After each callback the clock, when given, is
// woken, so a loop waiting for input sees it at once. Receive runs on the
// driver's thread; the rest on the program's thread.
class MidiInputDriver : private MidiStreamSink {
  public:
    MidiInputDriver(MidiHandle handle, MidiCallback callback, std::uintptr_t instance,
                    Clock* waiter = nullptr);
    MidiInputDriver(const MidiInputDriver&) = delete;
    MidiInputDriver& operator=(const MidiInputDriver&) = delete;

    int AddBuffer(MidiHeader* header);
    void Start();
    void Stop();
    // Stops and takes the buffer back from the driver side.
    void Reset();

    void Receive(const std::uint8_t* bytes, std::size_t length);

  private:
    void ExclusiveMessage(const std::uint8_t* bytes, std::size_t length) override;
    void ShortMessage(std::uint32_t packed) override;
    void Tell(std::uint32_t message, std::uintptr_t param1, std::uintptr_t param2);

    MidiHandle handle_;
    MidiCallback callback_;
    std::uintptr_t instance_;
    Clock* waiter_;
    std::atomic<MidiHeader*> queued_{nullptr};
    std::atomic<bool> started_{false};
    MidiStreamParser parser_{*this};
};

} // namespace varnock
