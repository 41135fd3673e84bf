#pragma once

#include <QFont>
#include <QRect>
#include <QSize>

class QWidget;

namespace varnock {

// Places controls at dialog-unit positions, the way a dialog template does:
// x px = x * average character width / 4, y px = y * character height / 8 of
// the dialog's font. Layouts written in these units keep their proportions at
// any font size and screen scale.
class DialogUnits {
  public:
    explicit DialogUnits(const QFont& font);
    // The font the widget will show its controls in.
    explicit DialogUnits(const QWidget* dialog);

    int X(int units) const;
    int Y(int units) const;
    QRect Rect(int x, int y, int width, int height) const;
    QSize Size(int width, int height) const;
    // Sets the control's geometry; a control that needs more height than
    // given to show its text (a combo box under a large font) gets it.
    void Place(QWidget* control, int x, int y, int width, int height) const;

    int BaseX() const { return baseX_; }
    int BaseY() const { return baseY_; }

  private:
    int baseX_;
    int baseY_;
};

} // namespace varnock
