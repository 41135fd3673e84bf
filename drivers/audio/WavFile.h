#pragma once

#include <string>

#include "core/sound/Phrase.h"

namespace varnock {

// Writes the sound to path as a 24-bit stereo WAV file through libsndfile.
// The file appears whole or not at all; an existing one is replaced only
// when the new one is complete. The reason when that failed, or an empty
// text.
std::string WriteWavFile(const std::string& path, const RenderedSound& sound);

} // namespace varnock
