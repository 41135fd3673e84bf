#pragma once

#include <array>
#include <cstdint>

#include "core/synth/ToneRecord.h"

namespace varnock {

// The program's own clipboard of one partial. It outlives the tone edit
// windows, so a partial copied from one part's tone can be pasted into
// another's later; once filled it stays full for the rest of the run.
class PartialClipboard {
  public:
    void Copy(ConstPartialRecord partial);
    // False, and the partial left alone, while nothing was copied yet.
    bool PasteInto(PartialRecord partial) const;
    bool Full() const { return full_; }

  private:
    std::array<std::uint8_t, kPartialRecordSize> bytes_{};
    bool full_ = false;
};

} // namespace varnock
