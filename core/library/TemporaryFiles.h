#pragma once

#include <string>
#include <string_view>

namespace varnock {

// The temporary files the process is writing, kept where a signal handler
// reaches them without allocating or locking, so that a save stopped by a
// signal leaves nothing behind.

// The name a save writes to before it replaces target: ".NAME.XXXXXX" in the
// target's folder, the Xs for mkstemp.
std::string TemporaryPattern(const std::string& target);
// Whether a file's name is one a save wrote to: what a save killed before
// its commit leaves behind.
bool IsTemporaryFileName(std::string_view name);
// Removes what killed saves of target left; a file a live save still
// writes (it holds a lock on it) stays.
void RemoveStaleTemporaryFiles(const std::string& target, const std::string& keep);

// mkstemp(pattern), the file registered and locked for as long as the
// descriptor is open; the descriptor, or -1 with errno.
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
