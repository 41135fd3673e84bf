#pragma once

#include <deque>
#include <functional>
#include <vector>

#include "core/midi/Prompter.h"

namespace varnock::testsupport {

// Records every box and answers from a queue. A box nobody scripted fails
// the running test and is answered with the button that ends the loop it
// belongs to (Cancel, Abort or Ok), so a faulty loop cannot hang the test.
class ScriptedPrompter : public Prompter {
  public:
    PromptButton Show(const Prompt& prompt) override;

    void Answer(PromptButton button) { answers_.push_back(button); }
    void Answer(std::initializer_list<PromptButton> buttons);

    // Runs when a box is shown, before it is answered: the user acting on
    // what the box asks (switching the instrument, plugging a cable in).
    std::function<void(const Prompt&)> onShow;

    const std::vector<Prompt>& Prompts() const { return prompts_; }
    // Forgets the boxes shown so far, for the next case of a table.
    void ClearPrompts() { prompts_.clear(); }
    std::size_t Pending() const { return answers_.size(); }

  private:
    std::deque<PromptButton> answers_;
    std::vector<Prompt> prompts_;
};

} // namespace varnock::testsupport
