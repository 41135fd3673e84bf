#pragma once

class QWidget;

namespace varnock {

// Chains the tab stops inside window in reading order: rows from the top,
// each row from the left. A control whose top lies below the
// row's first control by less than half a text line belongs to that row, so
// small offsets between neighbours do not scramble the order and a tall
// control does not swallow the rows beside it.
void ChainTabStopsInReadingOrder(QWidget* window);
// The first of them that is shown and enabled, or null.
QWidget* FirstTabStop(QWidget* window);

} // namespace varnock
