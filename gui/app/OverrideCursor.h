#pragma once

#include <QCursor>

#include "core/midi/BusyCursor.h"

namespace varnock {

// The busy cursors as application-wide override cursors: Qt's wait cursor,
// or the program's logo cursor during memory reads.
class OverrideCursor : public BusyCursor {
  public:
    OverrideCursor();
    void Begin(CursorShape shape) override;
    void End() override;

  private:
    QCursor logo_;
};

} // namespace varnock
