/*
 * Puts the overwrite question through the prompter and turns the answer into go on or stop, with
 * the program state deciding whether it is asked at all.
 */
#include "gui/state/OverwriteQuestion.h"

#include "core/midi/Prompter.h"
#include "gui/state/ProgramState.h"

namespace varnock {

bool AskBeforeOverwrite(ProgramState& state, Prompter& prompter, const std::string& text,
                        QWidget* owner) {
    if (!state.askBeforeOverwrite) {
        return true;
    }
    bool dontAsk = false;
    const PromptButton answer =
        prompter.Show({text, kOverwriteCaption, PromptIcon::Question, PromptButtons::YesNo,
                       PromptButton::No, owner, kDontAskAgainText, &dontAsk});
    if (answer != PromptButton::Yes) {
        return false;
    }
    // Reached only after Yes, so a ticked box beside No leaves the question on.
    if (dontAsk) {
        state.askBeforeOverwrite = false;
        if (state.askingStopped) {
            state.askingStopped();
        }
    }
    return true;
}

} // namespace varnock
