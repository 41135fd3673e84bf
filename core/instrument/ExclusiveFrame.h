#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "core/synth/SynthAddress.h"

namespace varnock {

// A D-10 exclusive message as the instrument takes it apart: Roland's
// identifier, the model, data bytes below 0x80, a checksum that makes
// address, body and checksum add up to a multiple of 128, and 0xF7 last.
struct ExclusiveFrame {
    std::uint8_t deviceId;
    std::uint8_t command;
    SynthAddress address;
    std::span<const std::uint8_t> body; // RQ1 size or DT1 data, without the checksum

    // nullopt for anything else, including a DT1 without data and an RQ1
    // that is not 13 bytes long.
    static std::optional<ExclusiveFrame> Parse(std::span<const std::uint8_t> message);
    // The size an RQ1 asks for.
    int RequestedSize() const;
};

} // namespace varnock
