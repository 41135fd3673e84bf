/*
 * Fills a combo box with named parameter sets and keeps the sets beside it in the same order, so
 * the current row doubles as the index of the chosen set.
 */
#include "gui/toneedit/ToneSetCombo.h"

#include <algorithm>

namespace varnock {

ToneSetCombo::ToneSetCombo(QWidget* parent, std::vector<NamedToneSet> sets, int chosen)
    : QComboBox(parent) {
    SetSets(std::move(sets), chosen);
}

void ToneSetCombo::SetSets(std::vector<NamedToneSet> sets, int chosen) {
    const QSignalBlocker quiet(this);
    clear();
    sets_ = std::move(sets);
    if (sets_.empty()) {
        sets_ = BuiltInToneSets();
    }
    for (const NamedToneSet& set : sets_) {
        addItem(QString::fromStdString(set.name));
    }
    setCurrentIndex(std::clamp(chosen, 0, count() - 1));
}

// With no current row currentIndex() is -1, which is read as the first set.
const NamedToneSet& ToneSetCombo::Chosen() const {
    return sets_[static_cast<std::size_t>(std::max(0, currentIndex()))];
}

} // namespace varnock
