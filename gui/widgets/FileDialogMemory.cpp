/*
 * Carries a file dialog's folder and name filter from one use to the next through an INI file.
 * Restore prepares a dialog before it is shown, and Keep stores its choice after it was confirmed.
 * Both open the settings anew, so an object holds only the path and its filter key.
 */
#include "gui/widgets/FileDialogMemory.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace varnock {

// The name Open gives the key OpenFilter. An empty name leaves the key empty, which Restore and
// Keep both take as no filter to handle.
FileDialogMemory::FileDialogMemory(const std::string& settingsPath, const QString& dialogName)
    : settingsPath_(QString::fromStdString(settingsPath)),
      filterKey_(dialogName.isEmpty() ? QString() : dialogName + QStringLiteral("Filter")) {}

QString FileDialogMemory::StartFolder() {
    QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    if (!music.isEmpty() && QDir(music).exists()) {
        return music;
    }
    return QDir::homePath();
}

QString FileDialogMemory::Key(const QString& name) const {
    return QStringLiteral("%1/%2").arg(kSection, name);
}

void FileDialogMemory::Restore(QFileDialog& dialog) const {
    QString folder;
    QString filter;
    if (!settingsPath_.isEmpty()) {
        const QSettings settings(settingsPath_, QSettings::IniFormat);
        folder = settings.value(Key(kFolderKey)).toString();
        filter = filterKey_.isEmpty() ? QString() : settings.value(Key(filterKey_)).toString();
    }
    dialog.setDirectory(!folder.isEmpty() && QDir(folder).exists() ? folder : StartFolder());
    // The kept text must equal one of the dialog's filters exactly; otherwise the dialog's own
    // selection stands.
    if (!filter.isEmpty() && dialog.nameFilters().contains(filter)) {
        dialog.selectNameFilter(filter);
    }
}

void FileDialogMemory::Keep(const QFileDialog& dialog) const {
    if (settingsPath_.isEmpty()) {
        return;
    }
    QSettings settings(settingsPath_, QSettings::IniFormat);
    // A typed path can lie outside the folder the dialog shows.
    const QStringList chosen = dialog.selectedFiles();
    const QString folder = chosen.isEmpty() ? dialog.directory().absolutePath()
                                            : QFileInfo(chosen.first()).absolutePath();
    settings.setValue(Key(kFolderKey), folder);
    if (!filterKey_.isEmpty()) {
        settings.setValue(Key(filterKey_), dialog.selectedNameFilter());
    }
    settings.sync();
}

} // namespace varnock
