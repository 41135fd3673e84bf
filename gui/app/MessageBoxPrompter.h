#pragma once

#include <QPointer>
#include <QWidget>

#include <string>

#include "core/midi/Prompter.h"

namespace varnock {

// Prompter over QMessageBox. A box is modal to its owner's window only, so
// windows of their own (the built-in instrument's front panel, help) stay
// usable while it waits: the wrong-mode box asks the user to switch the
// instrument. A box without owner belongs to the window in front: the modal
// dialog that is open, else the fallback (the start-up box, later the frame).
class MessageBoxPrompter : public Prompter {
  public:
    void SetFallbackOwner(QWidget* owner) { fallbackOwner_ = owner; }
    // A window the boxes with this caption tell the user to use: it comes
    // to the front beside the box.
    void SetReferredWindow(const std::string& caption, QWidget* window) {
        referredCaption_ = caption;
        referred_ = window;
    }
    PromptButton Show(const Prompt& prompt) override;

  private:
    QWidget* OwnerFor(const Prompt& prompt) const;

    QPointer<QWidget> fallbackOwner_;
    std::string referredCaption_;
    QPointer<QWidget> referred_;
};

} // namespace varnock
