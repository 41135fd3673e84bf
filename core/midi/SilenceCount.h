#pragma once

#include "core/midi/RequestData.h"

namespace varnock {

// Requests in a row without an answer after which a long transfer takes the
// instrument for gone, instead of waiting out or asking about every block
// still to come.
constexpr int kSilentRequests = 3;

// Counts the requests of a transfer that went unanswered in a row.
class SilenceCount {
  public:
    // The outcome of the latest request; true once kSilentRequests in a row
    // got no answer.
    bool Note(RequestStatus status) {
        run_ = status == RequestStatus::Done ? 0 : run_ + 1;
        return Silent();
    }
    bool Silent() const { return run_ >= kSilentRequests; }
    // No answer to the latest request: the next need not ask about its own.
    bool Unanswered() const { return run_ > 0; }

  private:
    int run_ = 0;
};

} // namespace varnock
