#pragma once

#include <QLockFile>
#include <QString>

#include <functional>

class QLocalServer;

namespace varnock {

// Held for the whole run; a second start finds the lock taken, asks the
// first run to raise its window and ends. A lock left by a crashed run is
// stale (its process is gone) and is taken over.
class SingleInstance {
  public:
    // lockDir defaults to the user's runtime directory; raise is what the
    // first run does when a later start knocks.
    explicit SingleInstance(const QString& lockDir = QString(),
                            std::function<void()> raise = RaiseRunningWindow);
    ~SingleInstance();

    bool IsFirst() const { return first_; }
    // From a later start: tells the first run to raise its window; false
    // when it could not be reached.
    bool AskFirstToRaise() const;

    // The main window, or whatever modal box is in front of it, shown and activated.
    static void RaiseRunningWindow();

  private:
    void Listen(std::function<void()> raise);

    QString socketPath_;
    QLockFile lock_;
    bool first_;
    QLocalServer* server_ = nullptr;
};

} // namespace varnock
