#pragma once

#include <string>
#include <vector>

namespace varnock {

enum class PromptIcon { None, Exclamation, Information, Question, Stop };
enum class PromptButtons { Ok, OkCancel, RetryCancel, AbortRetryIgnore, YesNo, YesNoCancel };
// Numbered as the classic message box numbers its answers.
enum class PromptButton { Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

// One message box. owner is the GUI's window the box belongs to (a QWidget*
// on the GUI side), or null for a box without owner.
struct Prompt {
    std::string text;
    std::string caption;
    PromptIcon icon = PromptIcon::None;
    PromptButtons buttons = PromptButtons::Ok;
    PromptButton defaultButton = PromptButton::Ok;
    void* owner = nullptr;
    // When checked is given, the box carries a check box with checkText and
    // leaves its state there.
    std::string checkText{};
    bool* checked = nullptr;
    // Shown under text, apart from it: the system's own words on what went wrong.
    std::string detail{};
    // When given, the buttons' own words in place of the standard ones, in
    // the order buttons names them ("Save what was read" for Yes).
    std::vector<std::string> buttonTexts{};
};

// Shows a box to the user and returns the button chosen.
class Prompter {
  public:
    virtual ~Prompter() = default;
    virtual PromptButton Show(const Prompt& prompt) = 0;
};

} // namespace varnock
