/*
 * Builds the window for an editor kind and passes it the session's memory, link and state. n
 * matters only to the timbre and tone edit windows.
 */
#include "gui/app/EditorCatalog.h"

#include "gui/app/Session.h"
#include "gui/editors/PatchWindow.h"
#include "gui/editors/SystemWindow.h"
#include "gui/editors/TimbreWindow.h"
#include "gui/toneedit/ToneEditWindow.h"

namespace varnock {

bool EditorCatalog::Has(EditorKind kind) const {
    return kind != EditorKind::None;
}

EditorWindow* EditorCatalog::Make(EditorKind kind, int n, QWidget* frame) {
    switch (kind) {
    case EditorKind::System:
        return new SystemWindow(frame, session_.memory, session_.link, session_.state);
    case EditorKind::Patch:
        return new PatchWindow(frame, session_.memory, session_.link, session_.state);
    case EditorKind::Timbre:
        return new TimbreWindow(frame, session_.memory, session_.link, session_.state, n);
    // Each tone edit window is given the same partialClipboard_, so the catalog has to outlive
    // them.
    case EditorKind::ToneEdit:
        return new ToneEditWindow(frame, session_.memory, session_.link, session_.state,
                                  partialClipboard_, n);
    case EditorKind::None:
        break;
    }
    return nullptr;
}

} // namespace varnock
