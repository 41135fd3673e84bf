#pragma once

#include "core/history/History.h"

namespace varnock {

// Marks a transfer with the instrument as running for as long as it lives,
// so the history refuses to undo into the middle of it. Scopes nest; a null
// history marks nothing.
class TransferScope {
  public:
    explicit TransferScope(History* history)
        : history_(history), wasRunning_(history != nullptr && history->TransferRunning()) {
        if (history_ != nullptr) {
            history_->SetTransferRunning(true);
        }
    }
    ~TransferScope() {
        if (history_ != nullptr) {
            history_->SetTransferRunning(wasRunning_);
        }
    }
    TransferScope(const TransferScope&) = delete;
    TransferScope& operator=(const TransferScope&) = delete;

  private:
    History* history_;
    bool wasRunning_;
};

} // namespace varnock
