#pragma once

#include <ostream>
#include <string>

#include "core/midi/TransferProgress.h"
#include "programs/varnock-lib/CommandLine.h"

namespace varnock::cli {

// "label  12/93 [#####---------------]" redrawn in place on the error stream
// when that is a terminal; nothing elsewhere, where it would only be noise in
// a log. A command line has no Cancel: a transfer always goes on.
class ProgressBar : public TransferProgress {
  public:
    ProgressBar(Console& console, std::string label)
        : console_(console), label_(std::move(label)) {}
    void Progress(int done, int total);
    bool Step(const std::string& text, int done, int total) override;

  private:
    static constexpr int kWidth = 30;

    Console& console_;
    std::string label_;
};

} // namespace varnock::cli
