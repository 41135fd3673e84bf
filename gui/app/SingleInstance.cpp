/*
 * The constructor tries the lock once, and the result decides which role this start plays. The run
 * that gets the lock listens on a local socket in the same folder; a later start connects through
 * AskFirstToRaise, writes one message and hangs up. The listening side gathers the bytes of each
 * connection and acts on them at the disconnect, in Answer, which raises the window before it
 * passes on a file. Both sides work out the socket's path from lockDir, so they meet only if they
 * were given the same one.
 */
#include "gui/app/SingleInstance.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QWidget>

#include <memory>

#include "gui/app/MainFrame.h"

namespace varnock {

namespace {

constexpr int kKnockTimeout = 2000; // ms
constexpr char kRaiseMessage[] = "raise\n";
// Followed by the file's absolute path in UTF-8, up to the end of the knock.
constexpr char kOpenHeader[] = "open\n";
// A path is far shorter; anything longer is not from a later start.
constexpr qsizetype kKnockLimit = 64 * 1024;

QString RuntimeDir(const QString& lockDir) {
    QString dir = lockDir;
    if (dir.isEmpty()) {
        dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    }
    if (dir.isEmpty()) {
        dir = QDir::tempPath();
    }
    return dir;
}

// A modal box comes first because it blocks input to the windows behind it. Otherwise a visible
// MainFrame wins over other visible windows wherever it stands in the list; without one the first
// visible window is taken, and null is returned when nothing is shown.
QWidget* FrontWindow() {
    if (QWidget* modal = QApplication::activeModalWidget()) {
        return modal;
    }
    QWidget* shown = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (!widget->isVisible()) {
            continue;
        }
        if (dynamic_cast<MainFrame*>(widget)) {
            return widget;
        }
        shown = shown ? shown : widget;
    }
    return shown;
}

} // namespace

SingleInstance::SingleInstance(const QString& lockDir, std::function<void()> raise)
    : socketPath_(QDir(RuntimeDir(lockDir)).absoluteFilePath(QStringLiteral("varnock.socket"))),
      lock_(QDir(RuntimeDir(lockDir)).absoluteFilePath(QStringLiteral("varnock.lock"))) {
    // Zero turns off staleness by age. With QLockFile's default a lock older than 30 seconds could
    // be taken over, and this one is held for as long as the program runs.
    lock_.setStaleLockTime(0);
    first_ = lock_.tryLock(0);
    if (first_) {
        Listen(std::move(raise));
    }
}

SingleInstance::~SingleInstance() {
    delete server_;
}

void SingleInstance::Listen(std::function<void()> raise) {
    // The lock is ours, so a socket file left there belongs to a run that is gone.
    QLocalServer::removeServer(socketPath_);
    server_ = new QLocalServer;
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    QObject::connect(
        server_, &QLocalServer::newConnection, server_, [this, raise = std::move(raise)] {
            while (QLocalSocket* knock = server_->nextPendingConnection()) {
                // A knock is whole once its sender has hung up.
                auto received = std::make_shared<QByteArray>();
                QObject::connect(knock, &QLocalSocket::readyRead, knock, [knock, received] {
                    received->append(knock->readAll());
                    if (received->size() > kKnockLimit) {
                        // Emptied before the abort, so if that sets off the disconnected handler,
                        // Answer gets no bytes and nothing is raised.
                        received->clear();
                        knock->abort();
                    }
                });
                QObject::connect(knock, &QLocalSocket::disconnected, knock,
                                 [this, knock, received, raise] {
                                     // The last bytes may still be unread when the sender hangs
                                     // up. The socket is inside its own signal here, so it is
                                     // deleted later, not at once.
                                     received->append(knock->readAll());
                                     knock->deleteLater();
                                     Answer(*received, raise);
                                 });
            }
        });
    server_->listen(socketPath_);
}

void SingleInstance::Answer(const QByteArray& knock, const std::function<void()>& raise) const {
    if (!knock.startsWith(kRaiseMessage)) {
        return;
    }
    raise();
    // sizeof counts the closing null, hence the minus 1: "raise\n" has 6 characters and a sizeof
    // of 7. From "raise\nopen\n/a/b" this leaves "open\n/a/b", and cutting the second header
    // leaves "/a/b".
    const QByteArray rest = knock.mid(qsizetype{sizeof kRaiseMessage} - 1);
    if (!rest.startsWith(kOpenHeader) || !open_) {
        return;
    }
    const QString file = QString::fromUtf8(rest.mid(qsizetype{sizeof kOpenHeader} - 1));
    if (QDir::isAbsolutePath(file)) {
        open_(file);
    }
}

bool SingleInstance::AskFirstToRaise(const QString& file) const {
    QLocalSocket knock;
    knock.connectToServer(socketPath_);
    if (!knock.waitForConnected(kKnockTimeout)) {
        return false;
    }
    QByteArray message(kRaiseMessage);
    if (!file.isEmpty()) {
        message += kOpenHeader + QFileInfo(file).absoluteFilePath().toUtf8();
    }
    knock.write(message);
    if (!knock.waitForBytesWritten(kKnockTimeout)) {
        return false;
    }
    knock.disconnectFromServer();
    // The hang-up may be complete already, and waitForDisconnected returns false on an unconnected
    // socket, so the state is looked at first.
    return knock.state() == QLocalSocket::UnconnectedState ||
           knock.waitForDisconnected(kKnockTimeout);
}

void SingleInstance::RaiseRunningWindow() {
    if (QWidget* window = FrontWindow()) {
        if (window->isMinimized()) {
            window->showNormal();
        }
        window->raise();
        window->activateWindow();
    }
}

} // namespace varnock
