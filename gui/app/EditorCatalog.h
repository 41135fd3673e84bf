#pragma once

#include "gui/app/EditorFactory.h"
#include "core/tone/PartialClipboard.h"

namespace varnock {

struct Session;

// The program's own editors.
class EditorCatalog : public EditorFactory {
  public:
    explicit EditorCatalog(Session& session) : session(session) {}

    bool Has(EditorKind kind) const override;
    EditorWindow* Make(EditorKind kind, int n, QWidget* frame) override;

  private:
    Session& session;
    // Shared by every tone edit window of the run.
    PartialClipboard partialClipboard;
};

} // namespace varnock
