#include "gui/app/SingleInstance.h"

#include <QApplication>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QWidget>

#include "gui/app/MainFrame.h"

namespace varnock {

namespace {

constexpr int kKnockTimeout = 2000; // ms
constexpr char kRaiseMessage[] = "raise\n";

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
                QObject::connect(knock, &QLocalSocket::readyRead, knock, [knock, raise] {
                    if (knock->readAll().startsWith(kRaiseMessage)) {
                        raise();
                    }
                    knock->disconnectFromServer();
                });
                QObject::connect(knock, &QLocalSocket::disconnected, knock, &QObject::deleteLater);
            }
        });
    server_->listen(socketPath_);
}

bool SingleInstance::AskFirstToRaise() const {
    QLocalSocket knock;
    knock.connectToServer(socketPath_);
    if (!knock.waitForConnected(kKnockTimeout)) {
        return false;
    }
    knock.write(kRaiseMessage);
    return knock.waitForBytesWritten(kKnockTimeout);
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
