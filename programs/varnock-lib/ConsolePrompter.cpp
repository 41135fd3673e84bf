/*
 * Turns a prompt into one line of text and answers it at once from the set of buttons offered, so
 * the caller gets a result without waiting for input.
 */
#include "programs/varnock-lib/ConsolePrompter.h"

namespace varnock::cli {

PromptButton ConsolePrompter::Show(const Prompt& prompt) {
    std::ostream& err = console_.Message();
    err << "varnock-lib: " << prompt.caption << ": " << prompt.text;
    if (!prompt.detail.empty()) {
        err << ": " << prompt.detail;
    }
    err << '\n';
    switch (prompt.buttons) {
    case PromptButtons::OkCancel:
    case PromptButtons::RetryCancel:
    case PromptButtons::YesNoCancel:
        return PromptButton::Cancel;
    // This set has no Cancel, so Ignore lets the caller go on.
    case PromptButtons::AbortRetryIgnore:
        return PromptButton::Ignore;
    case PromptButtons::YesNo:
        return PromptButton::No;
    case PromptButtons::Ok:
        break;
    }
    return PromptButton::Ok;
}

} // namespace varnock::cli
