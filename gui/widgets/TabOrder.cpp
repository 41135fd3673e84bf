/*
 * Orders a window's tab stops by where they lie. StopsOf collects the focusable children sorted by
 * their top edges, ReadingOrder cuts that list into rows, and the two public functions chain the
 * result or search it. Positions are read at the time of the call, so the controls must have been
 * placed before.
 */
#include "gui/widgets/TabOrder.h"

#include <QWidget>

#include <algorithm>
#include <vector>

namespace varnock {

namespace {

struct Stop {
    QWidget* widget;
    QRect place; // in the window's coordinates
};

// TabFocus is one bit of the policy, so StrongFocus passes too. A widget with a proxy hands its
// focus on and is no stop itself.
bool TakesTab(const QWidget* widget) {
    return (widget->focusPolicy() & Qt::TabFocus) != 0 && !widget->isWindow() &&
           !widget->focusProxy();
}

std::vector<Stop> StopsOf(QWidget* window) {
    std::vector<Stop> stops;
    for (QWidget* child : window->findChildren<QWidget*>()) {
        // A box's inner edit follows its box; a list's pop-up is a window of its own.
        if (TakesTab(child) && !child->parentWidget()->focusProxy() &&
            child->window() == window->window()) {
            stops.push_back({child, QRect(child->mapTo(window, QPoint(0, 0)), child->size())});
        }
    }
    std::sort(stops.begin(), stops.end(), [](const Stop& a, const Stop& b) {
        return a.place.top() != b.place.top() ? a.place.top() < b.place.top()
                                              : a.place.left() < b.place.left();
    });
    return stops;
}

// Rows gathered top down, then each row read from the left.
std::vector<QWidget*> ReadingOrder(std::vector<Stop> stops, int rowTolerance) {
    std::vector<QWidget*> order;
    auto rowStart = stops.begin();
    while (rowStart != stops.end()) {
        // Measured from the row's topmost stop, so a row cannot creep downwards: with a tolerance
        // of 8, tops 100 and 106 share a row, and 110 starts the next.
        const int limit = rowStart->place.top() + rowTolerance;
        auto rowEnd = std::find_if(rowStart, stops.end(),
                                   [limit](const Stop& s) { return s.place.top() >= limit; });
        std::stable_sort(rowStart, rowEnd, [](const Stop& a, const Stop& b) {
            return a.place.left() < b.place.left();
        });
        for (auto it = rowStart; it != rowEnd; ++it) {
            order.push_back(it->widget);
        }
        rowStart = rowEnd;
    }
    return order;
}

int RowTolerance(const QWidget& window) {
    // At least 1: with 0 a row would end at its own first stop and ReadingOrder would loop
    // forever.
    return std::max(1, window.fontMetrics().height() / 2);
}

} // namespace

void ChainTabStopsInReadingOrder(QWidget* window) {
    const std::vector<QWidget*> order = ReadingOrder(StopsOf(window), RowTolerance(*window));
    for (std::size_t i = 1; i < order.size(); ++i) {
        QWidget::setTabOrder(order[i - 1], order[i]);
    }
}

QWidget* FirstTabStop(QWidget* window) {
    for (QWidget* stop : ReadingOrder(StopsOf(window), RowTolerance(*window))) {
        // isVisibleTo tells whether the stop would show once window does, so this also works
        // before window is shown.
        if (stop->isVisibleTo(window) && stop->isEnabled()) {
            return stop;
        }
    }
    return nullptr;
}

} // namespace varnock
