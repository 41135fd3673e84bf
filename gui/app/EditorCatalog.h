#pragma once

#include "core/tone/PartialClipboard.h"
#include "gui/app/EditorFactory.h"

namespace varnock {

struct Session;

// The program's own editors.
class EditorCatalog : public EditorFactory {
  public:
    explicit EditorCatalog(Session& session) : session_(session) {}

    bool Has(EditorKind kind) const override;
    EditorWindow* Make(EditorKind kind, int n, QWidget* frame) override;

  private:
    Session& session_;
    // Shared by every tone edit window of the run.
    PartialClipboard partialClipboard_;
};

} // namespace varnock
