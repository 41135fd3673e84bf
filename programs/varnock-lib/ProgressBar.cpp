/*
 * Redraws one status line in place by starting each time with a carriage return, and ends it with
 * a newline once the count reaches the total.
 */
#include "programs/varnock-lib/ProgressBar.h"

namespace varnock::cli {

void ProgressBar::Progress(int done, int total) {
    // 12 of 93 gives 12 * 30 / 93 = 3 marks and 27 dashes; a total of 0 draws a full bar.
    const int filled = total > 0 ? done * kWidth / total : kWidth;
    err_ << '\r' << label_ << ' ' << done << '/' << total << " ["
         << std::string(static_cast<std::size_t>(filled), '#')
         << std::string(static_cast<std::size_t>(kWidth - filled), '-') << ']';
    if (done >= total) {
        err_ << '\n';
    }
    err_.flush();
}

bool ProgressBar::Step(const std::string&, int done, int total) {
    Progress(done, total);
    return true;
}

} // namespace varnock::cli
