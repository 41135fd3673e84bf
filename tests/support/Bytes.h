#pragma once

#include <cstdint>
#include <vector>

namespace varnock::testsupport {

// Messages, data and files as the tests build and compare them.
using Bytes = std::vector<std::uint8_t>;

} // namespace varnock::testsupport
