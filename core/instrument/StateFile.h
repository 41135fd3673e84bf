#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/library/FileStatus.h"

namespace varnock {

class VirtualD10;

// Far above the instrument's whole memory as data sets (about 26 KB), so
// a file any larger is not a state file.
constexpr std::size_t kMaxStateFileSize = 1 << 20;

// The instrument's memory as a library file: DT1 data sets of at most 256
// bytes for every writable area, in map order, under its device identifier,
// so the file opens in any librarian. Decoding takes every well-formed D-10
// data set for a writable area, whatever its device identifier, straight
// into memory, bypassing the mode and the tone loading; other exclusive
// messages are skipped. It answers as the library readers do: NotThisFormat
// when the bytes hold no D-10 data set, ReadError when they end inside a
// message (what came before it is kept).

std::vector<std::uint8_t> EncodeState(const VirtualD10& instrument);
FileStatus DecodeState(VirtualD10& instrument, std::span<const std::uint8_t> bytes);

// Written as ReplaceFile writes: whole or not at all, never through a link.
bool SaveStateFile(const VirtualD10& instrument, const std::string& path);

// Takes the file only when all of it reads: a regular file (not a link, a
// folder or a device) of at most kMaxStateFileSize bytes whose data sets
// decode to their end; otherwise the memory stays as it was and why, when
// given, says what was wrong. ReadError for anything that is not such a file
// or ends inside a message, NotThisFormat for one without D-10 data.
FileStatus LoadStateFile(VirtualD10& instrument, const std::string& path,
                         std::string* why = nullptr);

} // namespace varnock
