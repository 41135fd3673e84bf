#pragma once

#include <QString>

namespace varnock {

constexpr const char* kHelpFileName = "QUILLAN.HLP";

// The help file lies next to the program: in the directory of programPath
// when it names one (made absolute against currentDir), else in currentDir.
QString BuildHelpFilePath(const QString& programPath, const QString& currentDir);

} // namespace varnock
