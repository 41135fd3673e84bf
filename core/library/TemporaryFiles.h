#pragma once

#include <string>

namespace varnock {

// The temporary files the process is writing, kept where a signal handler
// reaches them without allocating or locking, so that a save stopped by a
// signal leaves nothing behind.

// mkstemp(pattern), the file registered; the descriptor, or -1 with errno.
int CreateTemporaryFile(std::string& pattern);
// After the file was renamed or removed.
void ForgetTemporaryFile(const std::string& path);
// Removes every registered file; safe in a signal handler.
void RemoveTemporaryFiles();

// On SIGTERM, SIGINT and SIGHUP the temporary files are removed, then the
// process ends by that signal as it would have without. A signal the
// process was started ignoring stays ignored.
void RemoveTemporaryFilesOnSignals();

} // namespace varnock
