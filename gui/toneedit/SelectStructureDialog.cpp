/*
 * Lays out one clickable picture per structure in rows of five, each with its number to the left.
 * A click on a picture travels out through Chosen and then closes the dialog as accepted; the
 * dialog stores nothing itself.
 */
#include "gui/toneedit/SelectStructureDialog.h"

#include <QLabel>
#include <QPushButton>

#include "gui/toneedit/StructureControl.h"
#include "gui/widgets/DialogFrame.h"
#include "gui/widgets/DialogUnits.h"

namespace varnock {

namespace {

constexpr int kFirstPicture = 100;
constexpr int kCancelId = 101;
constexpr const char* kCaption = "Select Structure";
constexpr const char* kCancelText = "Cancel";
constexpr int kRowY[] = {8, 46, 84};
constexpr int kFirstRowX[] = {11, 72, 133, 194, 255};
constexpr int kOtherRowX[] = {11, 71, 133, 194, 255};
constexpr int kPerRow = 5;
constexpr int kPictureWidth = 50;
constexpr int kPictureHeight = 32;
constexpr int kDialogWidth = 312;
constexpr int kDialogHeight = 122;

} // namespace

SelectStructureDialog::SelectStructureDialog(QWidget* parent, int pair, QPoint corner)
    : QDialog(parent, kDialogFrame) {
    setObjectName(QStringLiteral("D_STRUCTURE"));
    setWindowTitle(kCaption);
    const DialogUnits du(this);
    // Structure 6, for example, falls in row 1, column 1, and is placed at x 71, y 46. The three
    // entries of kRowY leave room for 15 pictures.
    for (int s = 0; s < kStructureCount; ++s) {
        const int row = s / kPerRow;
        const int column = s % kPerRow;
        const int x = row == 0 ? kFirstRowX[column] : kOtherRowX[column];
        auto* picture = new StructureControl(this, kFirstPicture + s, pair, s);
        du.Place(picture, x, kRowY[row], kPictureWidth, kPictureHeight);
        // Qt calls the receivers in the order of connection, so listeners directly connected to
        // Chosen have the structure before accept ends the dialog.
        connect(picture, &StructureControl::Clicked, this, &SelectStructureDialog::Chosen);
        connect(picture, &StructureControl::Clicked, this, &QDialog::accept);
        auto* number = new QLabel(QString::number(s + 1), this);
        du.Place(number, x - 9, kRowY[row], 8, 8);
    }
    auto* cancel = new QPushButton(kCancelText, this);
    cancel->setObjectName(QString::number(kCancelId));
    // Enter cancels, unless a picture has the focus: that picture takes the key itself and chooses
    // its structure.
    cancel->setDefault(true);
    du.Place(cancel, 260, 102, 44, 14);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    setFixedSize(du.Size(kDialogWidth, kDialogHeight));

    // Pairs count from 0, so pair 1 reads "Structure for Partials 3 & 4".
    setWindowTitle(
        QStringLiteral("Structure for Partials %1 & %2").arg(2 * pair + 1).arg(2 * pair + 2));
    move(corner);
}

} // namespace varnock
