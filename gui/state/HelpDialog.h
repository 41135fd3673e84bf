#pragma once

#include <QDialog>

#include <cstdint>

#include "gui/state/CommandIds.h"

class QPushButton;

namespace varnock {

struct ProgramState;

// A modal dialog with a help topic of its own. While it exists helpContext
// holds its help number; the number it replaced waits in the one shared
// saved slot and comes back when the dialog is destroyed (the savings do not
// nest). "&Help" (241) opens the topic in force. The dialog is modal to its
// parent's window only, so help and the instrument's panel stay usable.
class HelpDialog : public QDialog {
  public:
    static constexpr int kHelpId = CommandId::kHelp;
    static constexpr const char* kHelpText = "&Help";

    HelpDialog(QWidget* parent, ProgramState& state, std::uint32_t helpNumber);
    ~HelpDialog() override;

  protected:
    // The "&Help" button, bound to 241.
    QPushButton* MakeHelpButton();
    ProgramState& State() const { return state_; }
    void showEvent(QShowEvent* event) override;

  private:
    ProgramState& state_;
};

} // namespace varnock
