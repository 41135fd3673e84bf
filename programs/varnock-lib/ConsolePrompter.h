#pragma once

#include <ostream>

#include "core/midi/Prompter.h"
#include "programs/varnock-lib/CommandLine.h"

namespace varnock::cli {

// The command line has nobody to click: every box becomes one line on the
// error stream and is answered with the button that gives up on the single
// step (Cancel, Ignore or OK), so a batch job never blocks.
class ConsolePrompter : public Prompter {
  public:
    explicit ConsolePrompter(Console& console) : console_(console) {}
    PromptButton Show(const Prompt& prompt) override;

  private:
    Console& console_;
};

} // namespace varnock::cli
