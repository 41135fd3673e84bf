/*
 * Turns dialog units into pixels from two base sizes measured once from a font, and measures texts
 * in that same font.
 */
#include "gui/widgets/DialogUnits.h"

#include <QFontMetrics>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace varnock {

namespace {

constexpr const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr int kAlphabetLetters = 26;

// Multiplies as double and rounds once at the end, halves away from zero: 50 units at base 7 over
// 4 is 87.5, so 88.
int Scale(int units, int base, int divisor) {
    return static_cast<int>(std::lround(static_cast<double>(units) * base / divisor));
}

} // namespace

// The text holds 52 letters but is divided by 26, giving the width of a pair: 390 px gives 15, and
// (15 + 1) / 2 makes baseX_ 8.
DialogUnits::DialogUnits(const QFont& font) : metrics_(font) {
    // Both cases of the alphabet, halved with rounding: the classic average width.
    baseX_ =
        (metrics_.horizontalAdvance(QString::fromLatin1(kAlphabet)) / kAlphabetLetters + 1) / 2;
    baseY_ = metrics_.height();
}

DialogUnits::DialogUnits(const QWidget* dialog) : DialogUnits(dialog->font()) {}

int DialogUnits::X(int units) const {
    return Scale(units, baseX_, 4);
}

int DialogUnits::Y(int units) const {
    return Scale(units, baseY_, 8);
}

QRect DialogUnits::Rect(int x, int y, int width, int height) const {
    return {X(x), Y(y), X(width), Y(height)};
}

QSize DialogUnits::Size(int width, int height) const {
    return {X(width), Y(height)};
}

void DialogUnits::Place(QWidget* control, int x, int y, int width, int height) const {
    QRect rect = Rect(x, y, width, height);
    rect.setHeight(std::max(rect.height(), control->minimumSizeHint().height()));
    control->setGeometry(rect);
}

QSize DialogUnits::TextSize(const QString& text) const {
    return metrics_.size(Qt::TextSingleLine, text);
}

QSize DialogUnits::TextSize(const std::vector<std::string>& texts) const {
    QSize room(0, 0);
    for (const std::string& text : texts) {
        auto known = textSizes_.find(text);
        // The text alone can be the key because the font never changes after construction.
        if (known == textSizes_.end()) {
            known = textSizes_.emplace(text, TextSize(QString::fromStdString(text))).first;
        }
        // Width and height grow separately: 80x16 and 50x20 give 80x20. No texts give 0x0.
        room = room.expandedTo(known->second);
    }
    return room;
}

} // namespace varnock
