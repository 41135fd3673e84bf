#pragma once

#include <cstddef>
#include <cstdint>

#include "core/synth/SynthAddress.h"

namespace varnock {

// The instrument answers to one device identifier, shown to the user as a
// channel one higher (0x10 is 17).
constexpr std::uint8_t kDefaultDeviceId = 0x10;
constexpr std::uint8_t kMinDeviceId = 0x10;
constexpr std::uint8_t kMaxDeviceId = 0x1F;

// Roland's exclusive format: F0 41 dev model cmd hi mid lo <size|data> sum F7.
namespace SysExMessage {
constexpr std::uint8_t kStart = 0xF0;
constexpr std::uint8_t kEnd = 0xF7;
constexpr std::uint8_t kRolandId = 0x41;
constexpr std::uint8_t kRQ1 = 0x11;
constexpr std::uint8_t kDT1 = 0x12;

constexpr int kManufacturerOffset = 1;
constexpr int kDeviceOffset = 2;
constexpr int kModelOffset = 3;
constexpr int kCommandOffset = 4;
constexpr int kAddressOffset = 5;
constexpr int kBodyOffset = 8; // RQ1 size or DT1 data
constexpr int kRequestLength = 13;
constexpr int kDataOverhead = 10; // a DT1 of n bytes is n + 10 long
} // namespace SysExMessage

constexpr std::uint8_t ModelId = 0x16;

// Writes a DT1 carrying length bytes of data, or an RQ1 asking for length
// bytes (data unread), into out; returns the message length. The address is
// normalised once; out must hold length + 10 bytes (13 for RQ1).
int EncodeMessage(std::uint8_t deviceId, std::uint8_t* out, const std::uint8_t* data, int length,
                  std::uint8_t command, SynthAddress address);

// 0x12 when message is a DT1 from device deviceId for exactly address; the
// command byte when it is from that device but not a DT1; 0 otherwise.
// length bounds the bytes read: a message too short to decide yields 0.
std::uint8_t MatchReply(std::uint8_t deviceId, const std::uint8_t* message, std::size_t length,
                        SynthAddress address);

// True when the bytes from the address up to the checksum of message (F7
// last) add up to a multiple of 128.
bool ChecksumMatches(const std::uint8_t* message, std::size_t length);

// True when message is a whole DT1 of exactly size data bytes: size + 10
// bytes long, F7 last, the checksum right. Whom it is from and for which
// address is MatchReply's question.
bool IsWholeDataSet(const std::uint8_t* message, std::size_t length, int size);

} // namespace varnock
