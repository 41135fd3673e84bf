/*
 * Builds a small form over an amount, a parameter set and the lock boxes, filled from the
 * constructor's arguments. The controls hold the only copy of the choices: nothing is passed on
 * when OK is pressed, so the caller reads the getters once the dialog has been accepted and before
 * it is destroyed. The getters answer after Cancel too, so the dialog's result has to be checked
 * first.
 */
#include "gui/toneedit/MutateOptionsDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QSpinBox>
#include <QVBoxLayout>

#include "core/tone/ToneMutation.h"
#include "gui/state/HelpWindow.h"
#include "gui/toneedit/LockBoxes.h"
#include "gui/toneedit/ToneSetCombo.h"
#include "gui/widgets/DialogFrame.h"

namespace varnock {

namespace {

constexpr const char* kAmountText = "&Amount:";
constexpr const char* kSetText = "&Parameter set:";
constexpr const char* kPercentSuffix = " %";

} // namespace

MutateOptionsDialog::MutateOptionsDialog(QWidget* parent, const ToneLocks& locks, int amount,
                                         std::vector<NamedToneSet> sets, int chosenSet)
    : QDialog(parent, kDialogFrame) {
    setWindowTitle(QString::fromLatin1(kCaption));
    SetWindowHelp(this, kHelpContext);
    amount_ = new QSpinBox(this);
    amount_->setObjectName(QStringLiteral("mutateAmount"));
    // The range goes in before the value: a spin box clamps to the range it has, 0 to 99 by
    // default, and would cut an amount of 100 to 99.
    amount_->setRange(0, kFullMutation);
    amount_->setSuffix(QString::fromLatin1(kPercentSuffix));
    amount_->setValue(amount);
    set_ = new ToneSetCombo(this, std::move(sets), chosenSet);
    set_->setObjectName(QStringLiteral("mutateSet"));
    locks_ = new LockBoxes(this);
    locks_->SetLocks(locks);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* form = new QFormLayout;
    form->addRow(QString::fromLatin1(kAmountText), amount_);
    form->addRow(QString::fromLatin1(kSetText), set_);
    auto* column = new QVBoxLayout(this);
    column->addLayout(form);
    column->addWidget(locks_);
    column->addWidget(buttons);
}

ToneLocks MutateOptionsDialog::Locks() const {
    return locks_->Locks();
}

int MutateOptionsDialog::Amount() const {
    return amount_->value();
}

const NamedToneSet& MutateOptionsDialog::Set() const {
    return set_->Chosen();
}

} // namespace varnock
