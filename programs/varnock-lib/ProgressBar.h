#pragma once

#include <ostream>
#include <string>

#include "core/library/LibraryProgress.h"

namespace varnock::cli {

// "label  12/93 [#####---------------]" redrawn in place on the error stream.
class ProgressBar : public LibraryProgress {
  public:
    ProgressBar(std::ostream& err, std::string label) : err_(err), label_(std::move(label)) {}
    void Progress(int done, int total) override;

  private:
    static constexpr int kWidth = 30;

    std::ostream& err_;
    std::string label_;
};

} // namespace varnock::cli
