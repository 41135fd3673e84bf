/*
 * Keeps its own copy of one partial's bytes, so later edits to the source do not change what gets
 * pasted.
 */
#include "core/tone/PartialClipboard.h"

#include <algorithm>

namespace varnock {

void PartialClipboard::Copy(ConstPartialRecord partial) {
    std::ranges::copy(partial, bytes_.begin());
    full_ = true;
}

bool PartialClipboard::PasteInto(PartialRecord partial) const {
    if (!full_) {
        return false;
    }
    std::ranges::copy(bytes_, partial.begin());
    return true;
}

} // namespace varnock
