/*
 * Reads straight from the instrument's memory once the queue is idle, so that messages posted
 * earlier have taken effect.
 */
#include "core/instrument/VirtualD10Memory.h"

#include <algorithm>

#include "core/instrument/VirtualD10Device.h"

namespace varnock {

bool VirtualD10Memory::Read(SynthAddress address, int size, std::uint8_t* destination) {
    device_.WaitIdle();
    return device_.With([&](const VirtualD10& instrument) {
        const auto range = instrument.Memory().Range(address, size);
        // A size of zero would otherwise match the empty range that means failure.
        if (static_cast<int>(range.size()) != size || size <= 0) {
            return false;
        }
        std::copy(range.begin(), range.end(), destination);
        return true;
    });
}

} // namespace varnock
