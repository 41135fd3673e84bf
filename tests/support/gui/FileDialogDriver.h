#pragma once

#include <QString>

class QFileDialog;
class QPushButton;

namespace varnock::testing {

// Drives Qt's own file dialog as the user does, for the library dialogs and
// the "&Library" button's file dialog.

QPushButton* AcceptButton(QFileDialog* files);
QPushButton* RejectButton(QFileDialog* files);

// Picks line type of the file type list.
void ChooseFileType(QFileDialog* files, int type);

// Types name into the file name field. Typing works where selectFile() does
// not: with the field focused, selectFile() leaves the accept button off.
void TypeFileName(QFileDialog* files, const QString& name);
// Types path into the file name field and presses the accept button.
void TypeAndConfirm(QFileDialog* files, const QString& path);

// Opens the file's directory, picks the type that lists it (its suffix, else
// the all-files type) and clicks the file in the list; false when the list
// never showed it.
bool ClickInFileList(QFileDialog* files, const QString& path);

// Opens dir and tabs into the file list once it shows a file, which makes its
// first line current without selecting it; false when the list stayed empty.
bool TabIntoFileList(QFileDialog* files, const QString& dir);

} // namespace varnock::testing
