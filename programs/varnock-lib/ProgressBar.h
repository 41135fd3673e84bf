#pragma once

#include <ostream>
#include <string>

#include "core/midi/TransferProgress.h"

namespace varnock::cli {

// "label  12/93 [#####---------------]" redrawn in place on the error stream.
// A command line has no Cancel: a transfer always goes on.
class ProgressBar : public TransferProgress {
  public:
    ProgressBar(std::ostream& err, std::string label) : err_(err), label_(std::move(label)) {}
    void Progress(int done, int total);
    bool Step(const std::string& text, int done, int total) override;

  private:
    static constexpr int kWidth = 30;

    std::ostream& err_;
    std::string label_;
};

} // namespace varnock::cli
