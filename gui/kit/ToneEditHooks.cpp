/*
 * Finds the window behind a control by testing its ancestors from the parent upwards.
 */
#include "gui/kit/ToneEditHooks.h"

#include <QWidget>

namespace varnock {

ToneEditHooks* FindToneEditHooks(QWidget* control) {
    for (QWidget* w = control ? control->parentWidget() : nullptr; w; w = w->parentWidget()) {
        // ToneEditHooks is no QWidget, so only a run-time cast can cross from one to the other.
        if (auto* hooks = dynamic_cast<ToneEditHooks*>(w)) {
            return hooks;
        }
    }
    return nullptr;
}

} // namespace varnock
