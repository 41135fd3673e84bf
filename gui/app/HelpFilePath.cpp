/*
 * Works out where the help file lies, first as a path beside the program and then by a look at the
 * disk.
 */
#include "gui/app/HelpFilePath.h"

#include <QDir>
#include <QFileInfo>

namespace varnock {

QString BuildHelpFilePath(const QString& programPath, const QString& currentDir) {
    const int slash = programPath.lastIndexOf('/');
    QDir dir(currentDir);
    if (slash >= 0) {
        // For "/quill" the slash is at 0 and left(0) would be empty, so the root is named
        // outright.
        const QString programDir = slash == 0 ? QStringLiteral("/") : programPath.left(slash);
        dir.setPath(dir.absoluteFilePath(programDir));
    }
    return QDir::cleanPath(dir.absoluteFilePath(kHelpFileName));
}

QString FindHelpFile(const QString& besideProgram, const QString& programDir) {
    if (QFileInfo::exists(besideProgram)) {
        return besideProgram;
    }
    const QString installed =
        QDir::cleanPath(QDir(programDir).absoluteFilePath(kInstalledHelpDir) + '/' + kHelpFileName);
    return QFileInfo::exists(installed) ? installed : besideProgram;
}

} // namespace varnock
