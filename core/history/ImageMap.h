#pragma once

#include <cstdint>
#include <span>

#include "core/synth/SynthAddress.h"

namespace varnock {

// What part of the instrument a run of image bytes mirrors.
enum class ImageArea : std::uint8_t {
    System,
    PatchTemp,
    PartTimbre,
    ToneTemp,
    TimbreMemory,
    PatchMemoryToneRefs,
    PatchMemoryName,
    ToneMemoryName,
};

// A run of SynthMemory bytes that lie at consecutive instrument addresses.
// The image keeps only extracts of some records, so one record may give
// several segments; bytes of the image that mirror nothing (name
// terminators, built-in tone names) lie in none.
struct ImageSegment {
    std::uint32_t offset; // into SynthMemory
    std::uint16_t length;
    SynthAddress address;
    ImageArea area;
    std::uint8_t index; // part, tone temporary area or slot
};

// A segment never holds more bytes than one data set may carry.
constexpr int kSegmentSizeLimit = 256;

// Every mirrored byte of SynthMemory in exactly one segment, in address order.
std::span<const ImageSegment> ImageSegments();

// Memory slots are only partly mirrored, so writing old image bytes back
// would leave a slot half old, half new.
constexpr bool IsSlotMirror(ImageArea area) {
    return area >= ImageArea::TimbreMemory;
}

} // namespace varnock
