#pragma once

#include <string>

namespace varnock {

// Told by a long transfer what it is about to send before each message, so a
// window can show it and offer to stop. Stopping happens between two
// messages: what came in so far stays, the rest keeps its old bytes.
class TransferProgress {
  public:
    virtual ~TransferProgress() = default;
    // done of total messages have gone through; text is the next one's
    // ("Reading tone memory 23 of 64"). False stops the transfer there. A
    // transfer may end with done == total and an empty text, whose answer
    // no longer matters.
    virtual bool Step(const std::string& text, int done, int total) = 0;
};

} // namespace varnock
