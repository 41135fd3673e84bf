#pragma once

#include <QString>
#include <QStringList>

#include "core/library/LibraryWriter.h"

namespace varnock {

// The file type of the open dialogs that lists every file. Qt's file dialog
// matches the pattern literally, so "*.*" would hide names without a dot.
constexpr const char* kAllFilesType = "All Files (*)";

// The file dialogs' file types, from the table of library formats.
// "Library files (*.syx *.mid)": every format at once, offered first by the
// open dialogs.
QString LibraryFilesType();
// "Sys Ex/MIDIEX (*.syx)", ... in the table's order; brief as the Select
// dialogs' "&Library" names them.
QStringList FormatTypes(bool brief = false);
QString FormatType(LibraryFileType type);
// The format a file type of FormatTypes() stands for; the first one for any other.
LibraryFileType TypeOfFormatType(const QString& fileType);
// "untitled.syx": the name a save offers until the user types one.
QString UntitledName(LibraryFileType type);

} // namespace varnock
