#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/library/FileStatus.h"

namespace varnock {

class VirtualD10;

// The instrument's memory as a library file: DT1 data sets of at most 256
// bytes for every writable area, in map order, under its device identifier,
// so the file opens in any librarian. Loading takes every well-formed D-10
// data set for a writable area, whatever its device identifier, straight
// into memory, bypassing the mode and the tone loading; other exclusive
// messages are skipped.
// Loading answers as the library readers do: NotThisFormat when the file
// holds no D-10 data set, ReadError when it did not open or ends inside a
// message (what came before it is kept).

std::vector<std::uint8_t> EncodeState(const VirtualD10& instrument);
FileStatus DecodeState(VirtualD10& instrument, std::span<const std::uint8_t> bytes);

// The file appears whole or not at all: written beside the target, then
// renamed over it. false when anything on the way failed.
bool SaveStateFile(const VirtualD10& instrument, const std::string& path);
FileStatus LoadStateFile(VirtualD10& instrument, const std::string& path);

} // namespace varnock
