#pragma once

#include <filesystem>

namespace varnock::bench {

// files library files (half .syx, half .mid) of 50 records each under root,
// a hundred to a folder, every name told apart by the file's number.
void MakeCorpus(const std::filesystem::path& root, int files);

} // namespace varnock::bench
