/*
 * Redraws one line on a terminal's error stream as work advances.
 */
#include "programs/varnock-lib/ProgressBar.h"

namespace varnock::cli {

void ProgressBar::Progress(int done, int total) {
    if (!console_.errIsTerminal) {
        return;
    }
    // Integer division rounds down, so only done == total fills the bar. A total of 0 counts as
    // finished and avoids dividing by zero.
    const int filled = total > 0 ? done * kWidth / total : kWidth;
    std::ostream& err = console_.err;
    err << (console_.barOpen ? "\r" : "") << label_ << ' ' << done << '/' << total << " ["
        << std::string(static_cast<std::size_t>(filled), '#')
        << std::string(static_cast<std::size_t>(kWidth - filled), '-') << ']';
    // Tells the next call to return to the line's start.
    console_.barOpen = done < total;
    if (!console_.barOpen) {
        err << '\n';
    }
    err.flush();
}

bool ProgressBar::Step(const std::string&, int done, int total) {
    Progress(done, total);
    return true;
}

} // namespace varnock::cli
