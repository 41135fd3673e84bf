#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QRect>
#include <QSize>
#include <QString>

#include <map>
#include <string>
#include <vector>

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
    // The room one line of text takes in the dialog's font, as a label lays
    // it out; the second form holds the widest and the tallest of texts.
    QSize TextSize(const QString& text) const;
    QSize TextSize(const std::vector<std::string>& texts) const;

    int BaseX() const { return baseX_; }
    int BaseY() const { return baseY_; }

  private:
    QFontMetrics metrics_;
    // Laying out a text is slow, and a window's displays share most texts.
    mutable std::map<std::string, QSize> textSizes_;
    int baseX_;
    int baseY_;
};

} // namespace varnock
