#pragma once

#include <string>

class QWidget;

namespace varnock {

class Prompter;
struct ProgramState;

constexpr const char* kOverwriteCaption = "Varnock";
constexpr const char* kDontAskAgainText = "Don't ask again";

// Asks text (Yes/No, No the default) unless the user turned the question
// off; true to go on. Yes with "Don't ask again" ticked turns it off for
// good.
bool AskBeforeOverwrite(ProgramState& state, Prompter& prompter, const std::string& text,
                        QWidget* owner);

} // namespace varnock
