#pragma once

#include <QLockFile>
#include <QString>

namespace varnock {

// Held for the whole run; a second start finds the lock taken and ends. A
// lock left by a crashed run is stale (its process is gone) and is taken over.
class SingleInstance {
  public:
    // lockDir defaults to the user's runtime directory.
    explicit SingleInstance(const QString& lockDir = QString());

    bool IsFirst() const { return first_; }

  private:
    QLockFile lock_;
    bool first_;
};

} // namespace varnock
