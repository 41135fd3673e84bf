#include "gui/app/StartupDialog.h"

#include <QLabel>
#include <QPixmap>
#include <QTimer>

#include "gui/app/Platform.h"
#include "gui/widgets/DialogFrame.h"
#include "gui/widgets/DialogUnits.h"

namespace varnock {

namespace {

// Dialog units.
constexpr int kWidth = 150;
constexpr int kHeight = 40;
constexpr int kLogoX = 8;
constexpr int kLogoY = 8;
constexpr int kLogoSize = 24;
constexpr int kTextX = 40;
constexpr int kTextY = 16;
constexpr int kTextWidth = 104;
// A window system that never paints a hidden box must not stall start-up.
constexpr int kUnpaintedFallbackMs = 250;

} // namespace

StartupDialog::StartupDialog(std::function<void(StartupDialog&)> steps)
    : QDialog(nullptr, kDialogFrame), steps_(std::move(steps)) {
    setWindowTitle(kStartupCaption);
    const DialogUnits du(this);
    auto* logo = new QLabel(this);
    logo->setPixmap(QPixmap(kLogoResource));
    logo->setScaledContents(true);
    du.Place(logo, kLogoX, kLogoY, kLogoSize, kLogoSize);
    logo->setFixedSize(du.X(kLogoSize), du.X(kLogoSize));
    auto* text = new QLabel(kText, this);
    du.Place(text, kTextX, kTextY, kTextWidth, 8);
    setFixedSize(du.Size(kWidth, kHeight));
    // Blocks nothing: the box has no parent and the instrument's panel must stay usable.
    setWindowModality(Qt::NonModal);
}

void StartupDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    QTimer::singleShot(kUnpaintedFallbackMs, this, &StartupDialog::RunSteps);
}

void StartupDialog::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    if (!started_) {
        // Queued, not called: the paint must return before the box can appear on the screen, and
        // the steps may block.
        QTimer::singleShot(0, this, &StartupDialog::RunSteps);
    }
}

void StartupDialog::RunSteps() {
    if (started_) {
        return;
    }
    // Set before the steps, because an event loop run by one of them could deliver the fallback
    // timer or another paint and start them again.
    started_ = true;
    steps_(*this);
    accept();
}

} // namespace varnock
