#pragma once

class QWidget;

namespace varnock {

// Draws the keyboard focus as a frame in the highlight colour just inside
// widget's edge; for controls whose style marks no focus. Called from the
// widget's paint event, after its own painting.
void MarkFocus(QWidget& widget);

} // namespace varnock
