#pragma once

#include <QProgressDialog>

#include "core/midi/TransferProgress.h"

class QWidget;

namespace varnock {

// A long transfer's progress: says what it is doing, keeps every window
// painting between two messages and offers Cancel, while the rest of the
// program's input stays blocked so no second command starts half-way. The
// last text stays up while the transfer ends.
class ProgressBox : public TransferProgress {
  public:
    explicit ProgressBox(QWidget* owner);

    bool Step(const std::string& text, int done, int total) override;
    const QProgressDialog& Dialog() const { return dialog_; }
    QProgressDialog& Dialog() { return dialog_; }

  private:
    QProgressDialog dialog_;
};

} // namespace varnock
