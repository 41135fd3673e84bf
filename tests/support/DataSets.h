#pragma once

#include <cstdint>
#include <vector>

#include "core/synth/SynthAddress.h"

namespace varnock::testsupport {

// A DT1 data set built byte by byte, for tests of the encoder and of the paths
// that carry its output, so they do not lean on the code they check.
std::vector<std::uint8_t> HandDataSet(SynthAddress address, const std::vector<std::uint8_t>& data,
                                      std::uint8_t device = 0x10);

// The same through EncodeMessage, for tests that take the encoder as given.
std::vector<std::uint8_t> EncodedDataSet(SynthAddress address,
                                         const std::vector<std::uint8_t>& data,
                                         std::uint8_t device = 0x10);

} // namespace varnock::testsupport
