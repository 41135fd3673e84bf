#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace varnock {

class VirtualD10;

// The instrument's memory as a library file: DT1 data sets of at most 256
// bytes for every writable area, in map order, under its device identifier,
// so the file opens in any librarian. Loading takes every well-formed D-10
// data set for a writable area, whatever its device identifier, straight
// into memory, bypassing the mode and the tone loading; other exclusive
// messages are skipped.
constexpr int kStateRead = 0;
constexpr int kStateNotThisFormat = 1; // no D-10 data set in it
constexpr int kStateReadError = 2;     // did not open, or ends inside a message

std::vector<std::uint8_t> EncodeState(const VirtualD10& instrument);
int DecodeState(VirtualD10& instrument, std::span<const std::uint8_t> bytes);

// The file appears whole or not at all: written beside the target, then
// renamed over it. false when anything on the way failed.
bool SaveStateFile(const VirtualD10& instrument, const std::string& path);
int LoadStateFile(VirtualD10& instrument, const std::string& path);

} // namespace varnock
