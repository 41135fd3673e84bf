#include "app/EditorCatalog.h"

#include "app/Session.h"
#include "editors/EditorWindow.h"

namespace varnock {

// The System, Patch, Timbre and Tone edit windows are not part of the
// program yet; each kind is offered here once its window exists.
bool EditorCatalog::Has(EditorKind) const {
    return false;
}

EditorWindow* EditorCatalog::Make(EditorKind, int, QWidget*) {
    return nullptr;
}

} // namespace varnock
