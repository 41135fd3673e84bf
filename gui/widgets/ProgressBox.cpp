#include "gui/widgets/ProgressBox.h"

#include <QCoreApplication>

#include "core/midi/MidiLink.h"
#include "gui/widgets/DialogFrame.h"

namespace varnock {

ProgressBox::ProgressBox(QWidget* owner) : dialog_(owner, kDialogFrame) {
    dialog_.setWindowTitle(kProgramCaption);
    dialog_.setWindowModality(Qt::ApplicationModal);
    dialog_.setMinimumDuration(0);
    dialog_.setAutoClose(false);
    dialog_.setAutoReset(false);
}

// Shown from the first message on, not after the dialog's own delay: the
// box is what tells the user the window is not frozen. The events waiting
// since the last message are handled here: painting, and a Cancel click.
// A transfer that follows a stopped one in the same box (a load's read-back)
// starts with Cancel unpressed.
bool ProgressBox::Step(const std::string& text, int done, int total) {
    if (done == 0 && dialog_.wasCanceled()) {
        dialog_.reset();
    }
    if (!dialog_.isVisible()) {
        dialog_.show();
        // Escape and Space reach Cancel only through the focus, which a new
        // window does not get by itself from every window manager.
        dialog_.activateWindow();
    }
    dialog_.setMaximum(total);
    if (!text.empty()) {
        dialog_.setLabelText(QString::fromStdString(text));
    }
    dialog_.setValue(done);
    QCoreApplication::processEvents();
    return !dialog_.wasCanceled();
}

} // namespace varnock
