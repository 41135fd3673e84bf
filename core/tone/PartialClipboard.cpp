#include "core/tone/PartialClipboard.h"

#include <algorithm>

namespace varnock {

void PartialClipboard::Copy(ConstPartialRecord partial) {
    std::ranges::copy(partial, bytes.begin());
    full = true;
}

bool PartialClipboard::PasteInto(PartialRecord partial) const {
    if (!full)
        return false;
    std::ranges::copy(bytes, partial.begin());
    return true;
}

} // namespace varnock
