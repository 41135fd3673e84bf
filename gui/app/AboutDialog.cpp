/*
 * Builds a fixed-size box with a logo, four lines of text and an OK button, all laid out in dialog
 * units that DialogUnits turns into pixels for this dialog. The children belong to the dialog,
 * which deletes them.
 */
#include "gui/app/AboutDialog.h"

#include <QLabel>
#include <QPixmap>
#include <QPushButton>

#include "gui/app/Platform.h"
#include "gui/widgets/DialogFrame.h"
#include "gui/widgets/DialogUnits.h"

namespace varnock {

namespace {

// Dialog units.
constexpr int kWidth = 160;
constexpr int kHeight = 94;
constexpr int kLogoX = 10;
constexpr int kLogoY = 10;
constexpr int kLogoSize = 28;
constexpr int kTextX = 46;
constexpr int kTextWidth = 108;
constexpr int kLineY[4] = {12, 24, 42, 54};
// Centres the button: 58 plus half of 44 is 80, half of kWidth.
constexpr int kOkX = 58;
constexpr int kOkY = 72;
constexpr int kOkWidth = 44;
constexpr int kOkHeight = 14;

} // namespace

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent, kDialogFrame) {
    setWindowTitle(kCaption);
    // Without a parent there is no window to block, so the box blocks the whole application.
    setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    const DialogUnits du(this);
    auto* logo = new QLabel(this);
    logo->setPixmap(QPixmap(kLogoResource));
    logo->setScaledContents(true);
    // The height uses X as well, because horizontal and vertical units differ and the logo must
    // stay square.
    logo->setGeometry(du.X(kLogoX), du.Y(kLogoY), du.X(kLogoSize), du.X(kLogoSize));

    auto* platform = new QLabel(kAboutPlatformLine, this);
    QFont bold = platform->font();
    bold.setBold(true);
    platform->setFont(bold);
    du.Place(platform, kTextX, kLineY[0], kTextWidth, 10);
    du.Place(new QLabel(kVersionLine, this), kTextX, kLineY[1], kTextWidth, 8);
    // qVersion() gives the Qt version loaded at run time, not the one compiled against.
    auto* toolkit = new QLabel(QString::fromLatin1(kToolkitLine).arg(qVersion()), this);
    toolkit->setObjectName(QString::number(kToolkitId));
    du.Place(toolkit, kTextX, kLineY[2], kTextWidth, 8);
    du.Place(new QLabel(kLicenceLine, this), kTextX, kLineY[3], kTextWidth, 8);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    du.Place(ok, kOkX, kOkY, kOkWidth, kOkHeight);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    setFixedSize(du.Size(kWidth, kHeight));
}

} // namespace varnock
