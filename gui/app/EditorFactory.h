#pragma once

#include <cstdint>

class QWidget;

namespace varnock {

class EditorWindow;

enum class EditorKind : std::uint8_t { None = 0, ToneEdit = 1, Timbre = 2, Patch = 3, System = 4 };

// Makes the editors the frame shows. A kind whose window is not part of the
// program yet is not offered (Has is false), and the frame's commands for it
// do nothing.
class EditorFactory {
  public:
    virtual ~EditorFactory() = default;
    virtual bool Has(EditorKind kind) const = 0;
    // n is the part (Timbre) or the tone temporary area (Tone edit).
    virtual EditorWindow* Make(EditorKind kind, int n, QWidget* frame) = 0;
};

} // namespace varnock
