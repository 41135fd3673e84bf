/*
 * Builds the parts of an editor window that no data is bound to, and sets the window's size.
 * Positions come in as dialog units and DialogUnits turns them into pixels. Each part is made as a
 * child of the window, which deletes it.
 */
#include "gui/widgets/EditorLayout.h"

#include <QFrame>
#include <QGroupBox>
#include <QLabel>

#include "gui/widgets/DialogUnits.h"

namespace varnock {

namespace {

constexpr int kEditorWidth = 425;
constexpr int kEditorHeight = 290;

} // namespace

QGroupBox* AddGroup(QWidget* window, const DialogUnits& units, const char* title, int x, int y,
                    int width, int height) {
    auto* group = new QGroupBox(QString::fromLatin1(title), window);
    group->setGeometry(units.Rect(x, y, width, height));
    group->setAutoFillBackground(true);
    QPalette shade = group->palette();
    // darker(108) divides the brightness by 1.08, so the shade follows the window's own palette.
    shade.setColor(QPalette::Window, shade.color(QPalette::Window).darker(108));
    group->setPalette(shade);
    // Puts the filled box under siblings made earlier too, which it would otherwise cover.
    group->lower();
    return group;
}

QLabel* AddLabel(QWidget* window, const DialogUnits& units, const char* text, int x, int y,
                 int width, int height, Qt::Alignment alignment) {
    auto* label = new QLabel(QString::fromLatin1(text), window);
    label->setAlignment(alignment);
    label->setGeometry(units.Rect(x, y, width, height));
    return label;
}

void AddMark(QWidget* window, const DialogUnits& units, int x, int y, int height) {
    auto* mark = new QFrame(window);
    mark->setFrameShape(QFrame::VLine);
    mark->setFrameShadow(QFrame::Sunken);
    // Three pixels centred on the position: with units.X(x) at 100 it covers pixels 99 to 101.
    mark->setGeometry(units.X(x) - 1, units.Y(y), 3, units.Y(height));
}

void SetEditorSize(QWidget* window, const DialogUnits& units) {
    window->resize(units.Size(kEditorWidth, kEditorHeight));
}

} // namespace varnock
