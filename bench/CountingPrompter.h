#pragma once

#include "core/midi/Prompter.h"

namespace varnock {

// A bench must never stop for a box; it counts any that shows.
class CountingPrompter : public Prompter {
  public:
    PromptButton Show(const Prompt&) override {
        ++shown;
        return PromptButton::Cancel;
    }
    int shown = 0;
};

} // namespace varnock
