#pragma once

#include <cstdint>
#include <string>

#include "core/synth/SynthAddress.h"
#include "core/synth/ToneNames.h"

namespace varnock {

// A data set in the user's terms: the area, the memory slots it covers and,
// for one record with its name inside, the name without trailing blanks:
// "Tone memory i05 TouchPiano", "Patch memory A11 - 1 Brass", "Timbre temp 3
// a05 ElecPiano1", "Patch memory A11 - 1 to A17 - 7" for several records.
// Empty for the system area and for addresses outside the slotted areas.
// data may be null (no names); a timbre's tone is named from names when
// given, else only for the built-in groups.
std::string RecordText(SynthAddress address, std::uint32_t length, const std::uint8_t* data,
                       const ToneNameTable* names = nullptr);

} // namespace varnock
