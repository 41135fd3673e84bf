/*
 * Puts the dialog's help number into the shared state for as long as the dialog lives, and makes
 * the button that opens the topic in force.
 */
#include "gui/state/HelpDialog.h"

#include <QPushButton>

#include "gui/state/HelpWindow.h"
#include "gui/state/ProgramState.h"
#include "gui/widgets/DialogFrame.h"
#include "gui/widgets/TabOrder.h"

namespace varnock {

HelpDialog::HelpDialog(QWidget* parent, ProgramState& state, std::uint32_t helpNumber)
    : QDialog(parent, kDialogFrame), state_(state) {
    state.savedHelpContext = state.helpContext;
    state.helpContext = helpNumber;
    setWindowModality(parent ? Qt::WindowModal : Qt::NonModal);
}

HelpDialog::~HelpDialog() {
    state_.helpContext = state_.savedHelpContext;
}

void HelpDialog::showEvent(QShowEvent* event) {
    // Done at show time because derived constructors add their controls after this class's
    // constructor.
    ChainTabStopsInReadingOrder(this);
    QDialog::showEvent(event);
}

QPushButton* HelpDialog::MakeHelpButton() {
    auto* button = new QPushButton(kHelpText, this);
    button->setObjectName(QString::number(kHelpId));
    // Keeps Enter from pressing Help, as push buttons in a QDialog are auto-default.
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, [this] { OpenHelp(state_); });
    return button;
}

} // namespace varnock
