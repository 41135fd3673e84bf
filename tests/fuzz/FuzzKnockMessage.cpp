// Arbitrary bytes as the single-instance socket receives them. A request is
// found only behind the raise header; a file it names is an absolute path
// of well-formed UTF-8 without a zero byte, and is read back whole from the
// knock a later start would send for it.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "gui/app/KnockMessage.h"

namespace varnock {
namespace {

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

} // namespace
} // namespace varnock

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace varnock;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto knock = ParseKnock(bytes);
    Check(knock.has_value() == (size <= kKnockLimit && bytes.starts_with("raise\n")));
    if (!knock || knock->file.empty()) {
        return 0;
    }
    Check(knock->file.front() == '/');
    Check(knock->file.find('\0') == std::string_view::npos);
    Check(EncodeKnock(knock->file) == bytes);
    const auto again = ParseKnock(EncodeKnock(knock->file));
    Check(again && again->file == knock->file);
    return 0;
}
