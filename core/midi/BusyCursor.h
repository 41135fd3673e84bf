#pragma once

namespace varnock {

enum class CursorShape { Wait, Logo };

// The GUI's mouse cursor as core code may set it around long operations.
class BusyCursor {
  public:
    virtual ~BusyCursor() = default;
    virtual void Begin(CursorShape shape) = 0;
    // Brings back the cursor that was shown before the matching Begin.
    virtual void End() = 0;
};

// Shows shape for its lifetime; a null hook does nothing.
class BusyCursorScope {
  public:
    BusyCursorScope(BusyCursor* hook, CursorShape shape) : hook_(hook) {
        if (hook_) {
            hook_->Begin(shape);
        }
    }
    ~BusyCursorScope() {
        if (hook_) {
            hook_->End();
        }
    }
    BusyCursorScope(const BusyCursorScope&) = delete;
    BusyCursorScope& operator=(const BusyCursorScope&) = delete;

  private:
    BusyCursor* hook_;
};

} // namespace varnock
