/*
 * Serves reads, skips and searches from a window of bytes between begin_ and end_, with next_ as
 * the read point. When next_ reaches end_, Refill asks the implementation for another window.
 * Position is windowStart_ plus the distance from begin_ to next_, so whatever replaces the window
 * must set windowStart_ to match.
 */
#include "core/library/ByteSource.h"

#include <algorithm>
#include <cstring>

namespace varnock {

bool ByteSource::Refill() {
    // Taken first, because Position is worked out from the pointers replaced below.
    windowStart_ = Position();
    std::span<const std::uint8_t> window = NextWindow();
    begin_ = window.data();
    next_ = begin_;
    end_ = begin_ + window.size();
    return next_ < end_;
}

std::size_t ByteSource::Read(std::uint8_t* out, std::size_t n) {
    std::size_t done = 0;
    while (done < n) {
        if (next_ == end_ && !Refill()) {
            break;
        }
        std::size_t chunk = std::min(n - done, static_cast<std::size_t>(end_ - next_));
        std::memcpy(out + done, next_, chunk);
        next_ += chunk;
        done += chunk;
    }
    return done;
}

void ByteSource::Skip(std::uint64_t n) {
    auto inWindow = static_cast<std::uint64_t>(end_ - next_);
    if (n <= inWindow) {
        next_ += n;
        return;
    }
    std::uint64_t target = Position() + n;
    if (SeekTo(target)) {
        windowStart_ = target;
        // The empty window makes the next read call Refill, which takes its start from
        // windowStart_.
        begin_ = next_ = end_ = nullptr;
        return;
    }
    // Without seeking, the rest is read and dropped window by window, ending early if the data
    // does.
    n -= inWindow;
    next_ = end_;
    while (n > 0 && Refill()) {
        std::uint64_t chunk = std::min<std::uint64_t>(n, static_cast<std::uint64_t>(end_ - next_));
        next_ += chunk;
        n -= chunk;
    }
}

bool ByteSource::ReadUntil(std::uint8_t stop, std::uint8_t* keep, std::size_t keepMax,
                           std::size_t& kept) {
    kept = 0;
    for (;;) {
        if (next_ == end_ && !Refill()) {
            return false;
        }
        auto* found = static_cast<const std::uint8_t*>(
            std::memchr(next_, stop, static_cast<std::size_t>(end_ - next_)));
        const std::uint8_t* last = found ? found : end_;
        // Once keep is full this is 0, and bytes are still consumed up to the stop byte.
        std::size_t copy = std::min(keepMax - kept, static_cast<std::size_t>(last - next_));
        if (copy > 0) {
            std::memcpy(keep + kept, next_, copy);
            kept += copy;
        }
        if (found) {
            next_ = found + 1;
            return true;
        }
        next_ = end_;
    }
}

bool ByteSource::Rewind() {
    // While the first window is loaded, no seek is needed.
    if (windowStart_ == 0 && begin_ != nullptr) {
        next_ = begin_;
        return true;
    }
    if (!SeekTo(0)) {
        return false;
    }
    windowStart_ = 0;
    begin_ = next_ = end_ = nullptr;
    return true;
}

} // namespace varnock
