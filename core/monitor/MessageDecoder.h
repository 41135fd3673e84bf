#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "core/synth/MemoryMap.h"

namespace varnock {

enum class MessageDirection : std::uint8_t { None, In, Out };

// What a decoded line may draw on besides the message itself.
struct DecodeContext {
    MessageDirection direction = MessageDirection::None;
    // When given, program changes name the parts whose receive channel they
    // reach; otherwise they name the channel only.
    const std::array<std::uint8_t, kSystemAreaSize>* systemArea = nullptr;
};

// Any exclusive longer than this cannot be one of the instrument's.
constexpr std::size_t kLongestExclusive = 280;

// One line of meaning for any one message, broken ones included: exclusive
// messages of the instrument by area, position and parameter, channel,
// system and realtime messages by name, anything else as its bytes.
std::string DecodeMessage(std::span<const std::uint8_t> message, const DecodeContext& context = {});

} // namespace varnock
