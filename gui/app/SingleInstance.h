#pragma once

#include <QByteArray>
#include <QLockFile>
#include <QString>

#include <functional>

class QLocalServer;
class QLocalSocket;

namespace varnock {

// Held for the whole run; a second start finds the lock taken, asks the
// first run to raise its window, hands it the file it was given and ends.
// A lock left by a crashed run is stale (its process is gone) and is taken
// over. The file travels as bytes after a fixed header (KnockMessage) and
// is only ever used as a path. A knock has a time limit, and only a few are
// heard at a time.
class SingleInstance {
  public:
    // lockDir defaults to the user's runtime directory; raise is what the
    // first run does when a later start knocks.
    explicit SingleInstance(const QString& lockDir = QString(),
                            std::function<void()> raise = RaiseRunningWindow);
    ~SingleInstance();

    bool IsFirst() const { return first_; }
    // From a later start: tells the first run to raise its window and, when
    // file is given, to open it; a relative file is made absolute against
    // this start's folder first. False when the first run could not be reached.
    bool AskFirstToRaise(const QString& file = QString()) const;
    // What the first run does with a file a later start hands over, after
    // raising its window; without it such files are ignored.
    void SetFileHandler(std::function<void(const QString& file)> open) { open_ = std::move(open); }

    // The main window, or whatever modal box is in front of it, shown and activated.
    static void RaiseRunningWindow();

  private:
    void Listen(std::function<void()> raise);
    void Hear(QLocalSocket* knock, const std::function<void()>& raise);
    void Answer(const QByteArray& bytes, const std::function<void()>& raise) const;

    QString socketPath_;
    QLockFile lock_;
    bool first_;
    QLocalServer* server_ = nullptr;
    int openKnocks_ = 0;
    std::function<void(const QString&)> open_;
};

} // namespace varnock
