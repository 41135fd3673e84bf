#pragma once

#include <string_view>

namespace varnock {

constexpr int kPcmWaveCount = 256;
constexpr int kPcmBankSize = 128;

// Name of PCM wave index 0..255 (bank 2 from 128); "?" beyond.
std::string_view PcmWaveName(int wave);

// The waves in ascending byte order of their names: position -> wave index.
const unsigned char* PcmSortOrder();
int PcmSortedWave(int position);
// First position that holds the wave, or -1.
int PcmSortedPosition(int wave);

} // namespace varnock
