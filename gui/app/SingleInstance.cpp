#include "gui/app/SingleInstance.h"

#include <QDir>
#include <QStandardPaths>

namespace varnock {

namespace {

QString LockPath(const QString& lockDir) {
    QString dir = lockDir;
    if (dir.isEmpty()) {
        dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    }
    if (dir.isEmpty()) {
        dir = QDir::tempPath();
    }
    return QDir(dir).absoluteFilePath(QStringLiteral("varnock.lock"));
}

} // namespace

SingleInstance::SingleInstance(const QString& lockDir) : lock_(LockPath(lockDir)) {
    lock_.setStaleLockTime(0);
    first_ = lock_.tryLock(0);
}

} // namespace varnock
