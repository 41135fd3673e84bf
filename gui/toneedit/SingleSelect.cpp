/*
 * Activation emits Selected with the partial number given at construction.
 */
#include "gui/toneedit/SingleSelect.h"

namespace varnock {

SingleSelect::SingleSelect(QWidget* parent, int id, const QString& text, int partial)
    : ActiveStatic(parent, id, text), partial_(partial) {}

void SingleSelect::Activate() {
    emit Selected(partial_);
}

} // namespace varnock
