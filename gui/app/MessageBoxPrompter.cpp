/*
 * Shows a program prompt as a modal Qt message box and turns the pressed button back into the
 * program's own answer. The prompt's button set is expanded into an ordered list of answers, which
 * decides both the Qt buttons and which custom text goes on which button. The box is then set up
 * in a fixed order, since later Qt calls undo some earlier ones, and it blocks until answered. A
 * window the caption refers to is shown first and raised again whenever the box becomes active.
 */
#include "gui/app/MessageBoxPrompter.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>

#include <vector>

#include "gui/widgets/DialogFrame.h"

namespace varnock {

namespace {

// The answers of a set in the order its buttons are named.
std::vector<PromptButton> AnswersOf(PromptButtons buttons) {
    // The order is a contract with Show, which puts buttonTexts[i] on the i-th answer. With
    // YesNoCancel and the texts "Save" and "Discard", Yes reads "Save", No reads "Discard" and
    // Cancel keeps Qt's label.
    switch (buttons) {
    case PromptButtons::Ok:
        return {PromptButton::Ok};
    case PromptButtons::OkCancel:
        return {PromptButton::Ok, PromptButton::Cancel};
    case PromptButtons::RetryCancel:
        return {PromptButton::Retry, PromptButton::Cancel};
    case PromptButtons::AbortRetryIgnore:
        return {PromptButton::Abort, PromptButton::Retry, PromptButton::Ignore};
    case PromptButtons::YesNo:
        return {PromptButton::Yes, PromptButton::No};
    case PromptButtons::YesNoCancel:
        return {PromptButton::Yes, PromptButton::No, PromptButton::Cancel};
    }
    return {PromptButton::Ok};
}

// PromptOf has to undo this mapping, so a new answer needs a case in both.
QMessageBox::StandardButton StandardOf(PromptButton button) {
    switch (button) {
    case PromptButton::Ok:
        return QMessageBox::Ok;
    case PromptButton::Cancel:
        return QMessageBox::Cancel;
    case PromptButton::Abort:
        return QMessageBox::Abort;
    case PromptButton::Retry:
        return QMessageBox::Retry;
    case PromptButton::Ignore:
        return QMessageBox::Ignore;
    case PromptButton::Yes:
        return QMessageBox::Yes;
    case PromptButton::No:
        return QMessageBox::No;
    }
    return QMessageBox::Ok;
}

// The flags only say which buttons exist. Their order is lost here, and Qt places them by the
// platform's own layout.
QMessageBox::StandardButtons ButtonsOf(PromptButtons buttons) {
    QMessageBox::StandardButtons standard;
    for (const PromptButton answer : AnswersOf(buttons)) {
        standard |= StandardOf(answer);
    }
    return standard;
}

PromptButton PromptOf(int standard) {
    switch (standard) {
    case QMessageBox::Ok:
        return PromptButton::Ok;
    case QMessageBox::Abort:
        return PromptButton::Abort;
    case QMessageBox::Retry:
        return PromptButton::Retry;
    case QMessageBox::Ignore:
        return PromptButton::Ignore;
    case QMessageBox::Yes:
        return PromptButton::Yes;
    case QMessageBox::No:
        return PromptButton::No;
    // Cancel has no case of its own, so a result without a case counts as Cancel and not as
    // consent.
    default:
        return PromptButton::Cancel;
    }
}

QMessageBox::Icon IconOf(PromptIcon icon) {
    switch (icon) {
    case PromptIcon::None:
        return QMessageBox::NoIcon;
    case PromptIcon::Exclamation:
        return QMessageBox::Warning;
    case PromptIcon::Information:
        return QMessageBox::Information;
    case PromptIcon::Question:
        return QMessageBox::Question;
    case PromptIcon::Stop:
        return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

// The window manager draws the caption in its title font beside its
// buttons; a box sized for its text alone cuts a longer caption.
int CaptionWidth(const QString& caption) {
    // A caption 200 pixels wide in a title font 20 pixels high asks for 200 + 4 * 20 = 280 pixels.
    const QFontMetrics title(QFontDatabase::systemFont(QFontDatabase::TitleFont));
    constexpr int kTitleBarRoom = 4; // icon, close button and gaps, in line heights
    return title.horizontalAdvance(caption) + kTitleBarRoom * title.height();
}

void FitCaption(QMessageBox& box) {
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        // QMessageBox sizes itself from its layout, so the width is demanded from inside the grid:
        // a spacer of no height in a new last row, across all columns.
        grid->addItem(new QSpacerItem(CaptionWidth(box.windowTitle()), 0, QSizePolicy::Minimum,
                                      QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
}

// Raises a window once the box it belongs with is up: the window manager
// puts a new box's owner, and with it the owner's group, on top as it maps it.
class RaiseWithBox : public QObject {
  public:
    // The box is the parent and deletes this filter with itself, so the caller keeps no pointer to
    // it.
    RaiseWithBox(QWidget* box, QWidget* window) : QObject(box), window_(window) {
        box->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::WindowActivate && window_) {
            window_->raise();
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    QPointer<QWidget> window_;
};

} // namespace

// The cast from prompt.owner checks nothing, so whoever fills it in must store a QWidget pointer.
// The result can be null, as the fallback may be unset or already destroyed.
QWidget* MessageBoxPrompter::OwnerFor(const Prompt& prompt) const {
    if (prompt.owner) {
        return static_cast<QWidget*>(prompt.owner);
    }
    if (QWidget* modal = QApplication::activeModalWidget()) {
        return modal;
    }
    return fallbackOwner_;
}

PromptButton MessageBoxPrompter::Show(const Prompt& prompt) {
    QMessageBox box(IconOf(prompt.icon), QString::fromStdString(prompt.caption),
                    QString::fromStdString(prompt.text), ButtonsOf(prompt.buttons),
                    OwnerFor(prompt));
    box.setDefaultButton(StandardOf(prompt.defaultButton));
    const std::vector<PromptButton> answers = AnswersOf(prompt.buttons);
    // Stops at the shorter list: surplus texts are ignored and buttons without a text keep Qt's
    // label. The box was built from the same answers, so each button looked up exists.
    for (std::size_t i = 0; i < prompt.buttonTexts.size() && i < answers.size(); ++i) {
        box.button(StandardOf(answers[i]))->setText(QString::fromStdString(prompt.buttonTexts[i]));
    }
    if (!prompt.detail.empty()) {
        box.setInformativeText(QString::fromStdString(prompt.detail));
    }
    // Window modality needs a parent to block; without one the box blocks the whole application.
    box.setWindowModality(box.parentWidget() ? Qt::WindowModal : Qt::ApplicationModal);
    // After the modality: the box sets its flags anew with it.
    box.setWindowFlags(kDialogFrame);
    if (prompt.checked) {
        box.setCheckBox(new QCheckBox(QString::fromStdString(prompt.checkText), &box));
        box.checkBox()->setChecked(*prompt.checked);
    }
    // After the check box: setting it lays the box out anew.
    FitCaption(box);
    // This has to come before exec, which does not return until the box is answered.
    if (referred_ && prompt.caption == referredCaption_) {
        referred_->show();
        referred_->raise();
        new RaiseWithBox(&box, referred_);
    }
    const PromptButton answer = PromptOf(box.exec());
    // The tick is written back whichever button was pressed, Cancel included, so the caller's
    // variable must outlive the box.
    if (prompt.checked) {
        *prompt.checked = box.checkBox()->isChecked();
    }
    return answer;
}

} // namespace varnock
