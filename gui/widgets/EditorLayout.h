#pragma once

#include <Qt>

class QGroupBox;
class QLabel;
class QWidget;

namespace varnock {

class DialogUnits;

// The fixed parts of an editor's face that are bound to nothing: shaded
// groups, labels and scale marks, placed in dialog units. Groups sit behind
// the controls made after them.
QGroupBox* AddGroup(QWidget* window, const DialogUnits& units, const char* title, int x, int y,
                    int width, int height);
QLabel* AddLabel(QWidget* window, const DialogUnits& units, const char* text, int x, int y,
                 int width, int height, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);
// A thin vertical line.
void AddMark(QWidget* window, const DialogUnits& units, int x, int y, int height);
// Sets the window to its client size of 425 x 290 dialog units.
void SetEditorSize(QWidget* window, const DialogUnits& units);

} // namespace varnock
