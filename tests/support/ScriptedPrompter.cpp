/*
 * Logs each box, lets onShow act on it and then hands out the queued answers, oldest first.
 */
#include "tests/support/ScriptedPrompter.h"

#include <gtest/gtest.h>

namespace varnock::testsupport {

namespace {

PromptButton EndingButton(PromptButtons buttons) {
    switch (buttons) {
    case PromptButtons::Ok:
        return PromptButton::Ok;
    case PromptButtons::AbortRetryIgnore:
        return PromptButton::Abort;
    case PromptButtons::YesNo:
        return PromptButton::No;
    default:
        return PromptButton::Cancel;
    }
}

} // namespace

void ScriptedPrompter::Answer(std::initializer_list<PromptButton> buttons) {
    answers_.insert(answers_.end(), buttons);
}

PromptButton ScriptedPrompter::Show(const Prompt& prompt) {
    prompts_.push_back(prompt);
    // Runs before the queue is looked at, so onShow can still queue the answer to this very box.
    if (onShow) {
        onShow(prompt);
    }
    if (answers_.empty()) {
        // ADD_FAILURE marks the test as failed but does not leave the function, so the caller
        // still gets a button.
        ADD_FAILURE() << "unexpected box \"" << prompt.caption << "\": " << prompt.text;
        return EndingButton(prompt.buttons);
    }
    const PromptButton answer = answers_.front();
    answers_.pop_front();
    return answer;
}

} // namespace varnock::testsupport
