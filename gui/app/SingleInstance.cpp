/*
 * A lock file decides which start is the first run, and a local socket beside it carries word from
 * later starts. The first run listens from its constructor on; each connection goes through Hear,
 * which gathers bytes until the sender hangs up, and then Answer, which raises the window and
 * passes on a file. A later start only calls AskFirstToRaise, which connects, writes one message
 * and disconnects. Both sides must be given the same lockDir, or they do not meet.
 */
#include "gui/app/SingleInstance.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>
#include <QWidget>

#include <memory>

#include "gui/app/KnockMessage.h"
#include "gui/app/MainFrame.h"

namespace varnock {

namespace {

// A later start's knock is over in far less; a connection held longer is
// hung up on.
constexpr int kKnockTimeout = 2000; // ms
// Knocks heard at a time; more are hung up on at once, so held connections
// cannot pile up descriptors.
constexpr int kOpenKnocks = 16;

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

// An active modal box wins, since the windows behind it take no input. Null when nothing is
// visible.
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
        // Keeps the first visible window as a fallback but goes on looking, as a MainFrame may
        // come later in the list.
        shown = shown ? shown : widget;
    }
    return shown;
}

} // namespace

SingleInstance::SingleInstance(const QString& lockDir, std::function<void()> raise)
    : socketPath_(QDir(RuntimeDir(lockDir)).absoluteFilePath(QStringLiteral("varnock.socket"))),
      lock_(QDir(RuntimeDir(lockDir)).absoluteFilePath(QStringLiteral("varnock.lock"))) {
    // Age alone must not make the lock stale: it is held for the whole run, which may well outlast
    // QLockFile's default of 30 seconds.
    lock_.setStaleLockTime(0);
    first_ = lock_.tryLock(0);
    if (first_) {
        Listen(std::move(raise));
    }
}

SingleInstance::~SingleInstance() {
    // Null in a later start, where this does nothing. Open sockets are the server's children and
    // go with it, while the members their lambdas use still exist.
    delete server_;
}

void SingleInstance::Listen(std::function<void()> raise) {
    // The lock is ours, so a socket file left there belongs to a run that is gone.
    QLocalServer::removeServer(socketPath_);
    server_ = new QLocalServer;
    // Must be set before listen to take effect; it lets only the same user connect.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    server_->setMaxPendingConnections(kOpenKnocks);
    QObject::connect(server_, &QLocalServer::newConnection, server_,
                     [this, raise = std::move(raise)] {
                         while (QLocalSocket* knock = server_->nextPendingConnection()) {
                             Hear(knock, raise);
                         }
                     });
    server_->listen(socketPath_);
}

// A knock is whole once its sender has hung up.
void SingleInstance::Hear(QLocalSocket* knock, const std::function<void()>& raise) {
    // Returns before the count is raised and before destroyed is connected, so a refused knock
    // never changes openKnocks_. With 16 open, the 17th is refused.
    if (openKnocks_ >= kOpenKnocks) {
        knock->abort();
        knock->deleteLater();
        return;
    }
    ++openKnocks_;
    // Counting down on destroyed covers each way a knock can end: hung up, timed out or too long.
    QObject::connect(knock, &QObject::destroyed, server_, [this] { --openKnocks_; });
    auto received = std::make_shared<QByteArray>();
    // The bytes are cleared before abort, because abort can emit disconnected, whose handler would
    // hand them to Answer.
    const auto dropped = [knock, received] {
        received->clear();
        knock->abort();
        knock->deleteLater();
    };
    // Runs from the moment the knock is heard and is not restarted by arriving bytes, so a slow
    // trickle cannot prolong it. With knock as context the timer is void once the socket is gone.
    QTimer::singleShot(kKnockTimeout, knock, dropped);
    QObject::connect(knock, &QLocalSocket::readyRead, knock, [knock, received, dropped] {
        received->append(knock->readAll());
        if (static_cast<std::size_t>(received->size()) > kKnockLimit) {
            dropped();
        }
    });
    QObject::connect(knock, &QLocalSocket::disconnected, knock, [this, knock, received, raise] {
        // Picks up what arrived together with the hang-up and has not been read yet.
        received->append(knock->readAll());
        knock->deleteLater();
        Answer(*received, raise);
    });
}

void SingleInstance::Answer(const QByteArray& bytes, const std::function<void()>& raise) const {
    const std::optional<KnockMessage> knock =
        ParseKnock(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    if (!knock) {
        return;
    }
    raise();
    // An empty file is a plain request to raise. Files that come before SetFileHandler was called
    // are dropped, not kept for later.
    if (!knock->file.empty() && open_) {
        open_(QString::fromStdString(knock->file));
    }
}

// Blocks without an event loop. Connecting, writing and disconnecting may each wait kKnockTimeout,
// so the worst case is about 6 seconds.
bool SingleInstance::AskFirstToRaise(const QString& file) const {
    QLocalSocket knock;
    knock.connectToServer(socketPath_);
    if (!knock.waitForConnected(kKnockTimeout)) {
        return false;
    }
    const std::string message = EncodeKnock(
        file.isEmpty() ? std::string() : QFileInfo(file).absoluteFilePath().toStdString());
    knock.write(message.data(), static_cast<qint64>(message.size()));
    if (!knock.waitForBytesWritten(kKnockTimeout)) {
        return false;
    }
    knock.disconnectFromServer();
    // The socket may already be unconnected here, and waitForDisconnected would then return false,
    // so the state is asked first.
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
