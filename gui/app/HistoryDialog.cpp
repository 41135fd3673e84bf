/*
 * Lists the history's steps in a dialog and tells which one was chosen. Row 0 stands for the state
 * before the first step and row k for the state after step k, so a row number and a history
 * position are the same number. The constructor selects the current position, and the caller reads
 * ChosenPosition after the dialog is accepted; nothing is undone here.
 */
#include "gui/app/HistoryDialog.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QVBoxLayout>

#include "core/history/History.h"
#include "core/history/StepDescription.h"
#include "gui/state/HelpWindow.h"
#include "gui/widgets/DialogFrame.h"

namespace varnock {
namespace {

QString StepText(const HistoryStep& step) {
    QString text = QString::fromStdString(step.label) + QStringLiteral("  ") +
                   QDateTime::fromSecsSinceEpoch(step.time).toString(QStringLiteral("HH:mm:ss"));
    for (const std::string& line : DescribeStep(step, HistoryDialog::kChangeLines)) {
        text += QStringLiteral("\n    ") + QString::fromStdString(line);
    }
    if (!step.cannotUndo.empty()) {
        text += QStringLiteral("\n    ") + QString::fromStdString(step.cannotUndo);
    }
    return text;
}

} // namespace

HistoryDialog::HistoryDialog(QWidget* parent, const History& history)
    : QDialog(parent, kDialogFrame), list_(new QListWidget(this)) {
    setWindowTitle(kCaption);
    SetWindowHelp(this, kHelpContext);
    list_->setAccessibleName(QStringLiteral("Steps"));
    list_->addItem(kStartText);
    for (const HistoryStep& step : history.Steps()) {
        list_->addItem(StepText(step));
    }
    // With two of three steps applied the position is 2, which is the row of the second step.
    list_->setCurrentRow(static_cast<int>(history.Position()));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(list_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    layout->addWidget(buttons);
    resize(480, 360);
}

std::size_t HistoryDialog::ChosenPosition() const {
    // currentRow is -1 when no row is current; that counts as Start.
    return static_cast<std::size_t>(std::max(list_->currentRow(), 0));
}

} // namespace varnock
