#pragma once

#include <QString>

namespace varnock {

constexpr const char* kHelpFileName = "QUILLAN.HLP";
// Where the install puts the help file, from the program's bin/ folder.
constexpr const char* kInstalledHelpDir = "../share/varnock";

// The help file lies next to the program: in the directory of programPath
// when it names one (made absolute against currentDir), else in currentDir.
QString BuildHelpFilePath(const QString& programPath, const QString& currentDir);

// The help file as the program opens it: besideProgram when it is there (the
// build tree, the tests), else the installed one in share/varnock/ beside the
// bin/ folder programDir; when neither is there, besideProgram.
QString FindHelpFile(const QString& besideProgram, const QString& programDir);

} // namespace varnock
