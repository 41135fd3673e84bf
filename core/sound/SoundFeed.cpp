/*
 * Hands sound state to the audio thread without making it wait: images by swapping buffer indices,
 * messages through a ring that the writers fill one at a time under a mutex.
 */
#include "core/sound/SoundFeed.h"

#include <algorithm>

namespace varnock {

SoundFeed::SoundFeed(double sampleRate) : engine_(sampleRate) {}

void SoundFeed::Publish(const InstrumentMemory& memory, SynthMode mode) {
    std::lock_guard lock(writers_);
    CaptureSound(memory, mode, images_[back_]);
    // back_, middle_ and front_ stay a permutation of 0 to 2. At first back_ 0 goes in as 4, and 2
    // comes out to be filled next.
    back_ =
        middle_.exchange(static_cast<std::uint8_t>(back_ | kFresh), std::memory_order_acq_rel) & 3;
}

void SoundFeed::Post(std::span<const std::uint8_t> message) {
    if (message.empty() || message[0] < 0x80 || message[0] >= 0xF0) {
        return;
    }
    std::lock_guard lock(writers_);
    const std::size_t head = head_.load(std::memory_order_relaxed);
    if (head - tail_.load(std::memory_order_acquire) >= kRingSize) {
        return;
    }
    Short& slot = ring_[head % kRingSize];
    slot.fill(0);
    std::copy_n(message.begin(), std::min<std::size_t>(message.size(), slot.size()), slot.begin());
    // Stored after the slot is filled, so a reader that acquires head_ sees whole messages.
    head_.store(head + 1, std::memory_order_release);
}

void SoundFeed::Render(float* left, float* right, int frames) {
    if ((middle_.load(std::memory_order_acquire) & kFresh) != 0) {
        front_ = middle_.exchange(static_cast<std::uint8_t>(front_), std::memory_order_acq_rel) & 3;
    }
    const std::size_t head = head_.load(std::memory_order_acquire);
    std::size_t tail = tail_.load(std::memory_order_relaxed);
    for (; tail != head; ++tail) {
        engine_.Receive(ring_[tail % kRingSize]);
    }
    tail_.store(tail, std::memory_order_release);
    engine_.Render(images_[front_], left, right, frames);
}

} // namespace varnock
