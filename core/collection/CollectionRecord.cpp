/*
 * Translates between a record kind and its word by using the enum's value as the index into one
 * table, so the table's order must follow the enum's numbering.
 */
#include "core/collection/CollectionRecord.h"

#include <array>

namespace varnock {
namespace {

constexpr std::array<std::string_view, 4> kKindWords{"tone", "timbre", "patch", "system"};

} // namespace

std::string_view RecordKindWord(RecordKind kind) {
    return kKindWords[static_cast<std::size_t>(kind)];
}

bool RecordKindFromWord(std::string_view word, RecordKind& kind) {
    for (std::size_t i = 0; i < kKindWords.size(); ++i) {
        if (kKindWords[i] == word) {
            kind = static_cast<RecordKind>(i);
            return true;
        }
    }
    return false;
}

} // namespace varnock
