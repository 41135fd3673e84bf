/*
 * Says which editor kinds have a window and builds each such window on the session's shared
 * memory, link and state; Has and Make must agree on the kinds.
 */
#include "app/EditorCatalog.h"

#include "app/Session.h"
#include "editors/PatchWindow.h"
#include "editors/SystemWindow.h"
#include "editors/TimbreWindow.h"

namespace varnock {

// The Tone edit window is not part of the program yet.
bool EditorCatalog::Has(EditorKind kind) const {
    return kind == EditorKind::System || kind == EditorKind::Patch || kind == EditorKind::Timbre;
}

EditorWindow* EditorCatalog::Make(EditorKind kind, int n, QWidget* frame) {
    switch (kind) {
    case EditorKind::System:
        return new SystemWindow(frame, session.memory, session.link, session.state);
    case EditorKind::Patch:
        return new PatchWindow(frame, session.memory, session.link, session.state);
    case EditorKind::Timbre:
        return new TimbreWindow(frame, session.memory, session.link, session.state, n);
    case EditorKind::ToneEdit:
    case EditorKind::None:
        break;
    }
    // ToneEdit and None end here, so for the kinds that Has denies the caller gets null.
    return nullptr;
}

} // namespace varnock
