#pragma once

#include <cstddef>
#include <cstdint>

#include "core/synth/SynthAddress.h"
#include "tests/support/Bytes.h"

namespace varnock::testsupport {

// A DT1 data set built byte by byte, for tests of the encoder and of the paths
// that carry its output, so they do not lean on the code they check.
Bytes HandDataSet(SynthAddress address, const Bytes& data, std::uint8_t device = 0x10);

// The same through EncodeMessage, for tests that take the encoder as given.
Bytes EncodedDataSet(SynthAddress address, const Bytes& data, std::uint8_t device = 0x10);

// An RQ1 for size bytes (below 16384) at address, built byte by byte.
Bytes HandRequest(SynthAddress address, int size, std::uint8_t device = 0x10);

// n data bytes that differ from one seed to the next.
Bytes Pattern(std::size_t n, unsigned seed);

} // namespace varnock::testsupport
