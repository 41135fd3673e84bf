#pragma once

#include <cstdint>

#include "core/synth/SynthAddress.h"

namespace varnock {

class DisplayList;
class LibraryList;
class Prompter;

// The kind of a data set at an address outside the areas the program knows:
// every ReadFlags bit, so loading it re-reads the whole image.
constexpr std::int16_t OtherKind = 0xFF;
constexpr std::int16_t kClassifyOutOfMemory = -1;

constexpr const char* kOutOfMemoryText = "Out of memory at message at 0x%lx";

// The ReadFlags bit of the area an address lies in, or OtherKind.
std::int16_t DataSetKind(SynthAddress address);

// Whether a data set holds one whole tone: a tone record wherever it lies, or
// a tone memory slot as the instrument dumps it, the record followed by the
// slot's reserved bytes.
bool HoldsOneTone(SynthAddress address, std::uint32_t length);

// Appends a copy of the data set to library, describes it in one line of
// display (if given) and returns its kind; kClassifyOutOfMemory (after the
// prompter's box, if any) when there was no memory for it.
std::int16_t ClassifyDataSet(LibraryList& library, Prompter* prompter, DisplayList* display,
                             SynthAddress address, std::uint32_t length, const std::uint8_t* data);

} // namespace varnock
