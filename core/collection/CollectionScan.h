#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace varnock {

class CollectionIndex;

struct ScanProgress {
    int filesDone = 0;
    int filesFound = 0;
    std::string_view path; // the file being looked at
};

// Called before each file; returning false cancels the scan. It runs on the
// scanning thread.
using ScanProgressFunction = std::function<bool(const ScanProgress&)>;

struct ScanResult {
    int result = 0; // kCollectionOk, kCollectionCancelled or kCollectionFailed
    int added = 0;
    int changed = 0;
    int unchanged = 0;
    int removed = 0;
    int unread = 0; // files that keep a status other than read
    // Folders that could not be listed; nothing under them is marked removed.
    std::vector<std::string> missingFolders;
};

// Brings the index up to date with every file under the folders, however
// deep. A file whose size and time are as indexed is not opened; a changed
// one is read again only when its bytes changed. Files that are gone are
// marked removed in the index, their records dropped; the disk is never
// written. What is done stays done when the scan is cancelled or killed.
ScanResult ScanFolders(CollectionIndex& index, const std::vector<std::string>& folders,
                       const ScanProgressFunction& progress = {});

} // namespace varnock
