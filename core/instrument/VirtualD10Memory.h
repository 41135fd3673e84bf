#pragma once

#include "core/midi/MemoryTransfer.h"

namespace varnock {

class VirtualD10Device;

// The built-in instrument's memory, read in its own hands: exactly what it
// would answer to the request, without the round trip over its ports.
class VirtualD10Memory : public DirectMemory {
  public:
    explicit VirtualD10Memory(VirtualD10Device& device) : device_(device) {}

    bool Read(SynthAddress address, int size, std::uint8_t* destination) override;

  private:
    VirtualD10Device& device_;
};

} // namespace varnock
