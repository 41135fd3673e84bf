/*
 * Turns the activation of a partial's title into a SelectPartial call on the tone edit hooks, if
 * any are found.
 */
#include "gui/kit/SingleSelect.h"

#include "gui/kit/ToneEditHooks.h"

namespace varnock {

SingleSelect::SingleSelect(QWidget* parent, int id, const QString& text, int partial)
    : ActiveStatic(parent, id, text), partial_(partial) {}

void SingleSelect::Activate() {
    if (ToneEditHooks* window = FindToneEditHooks(this)) {
        window->SelectPartial(partial_);
    }
}

} // namespace varnock
