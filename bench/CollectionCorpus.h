#pragma once

#include <filesystem>

namespace varnock::bench {

// files library files (half .syx, half .mid) of 50 records each under root,
// a hundred to a folder. As collections are: most sounds are copies found in
// many files, often under another name, and names share common words
// ("Warm Pad", "Piano 2"); the rest are the file's own.
void MakeCorpus(const std::filesystem::path& root, int files);

} // namespace varnock::bench
