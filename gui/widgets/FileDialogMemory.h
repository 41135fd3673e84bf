#pragma once

#include <QString>

#include <string>

class QFileDialog;

namespace varnock {

// The [Files] section of QUILLAN.INI: the folder the library file dialogs
// were last confirmed in, shared by all of them, and each dialog's filter.
// Without a settings file nothing is kept.
class FileDialogMemory {
  public:
    static constexpr const char* kSection = "Files";
    static constexpr const char* kFolderKey = "Folder";

    // dialogName names the dialog's own filter key; with none only the
    // folder is kept.
    FileDialogMemory(const std::string& settingsPath, const QString& dialogName);

    // The user's music folder when there is one, else the home folder.
    static QString StartFolder();

    // Opens dialog in the kept folder (StartFolder when there is none or it
    // is gone) on the kept filter, when dialog still offers it.
    void Restore(QFileDialog& dialog) const;
    // Keeps the folder of the file dialog was confirmed with (or the folder
    // it showed) and its filter.
    void Keep(const QFileDialog& dialog) const;

  private:
    QString Key(const QString& name) const;

    QString settingsPath_;
    QString filterKey_;
};

} // namespace varnock
