#pragma once

#include <cstdint>
#include <vector>

#include "core/synth/SynthAddress.h"
#include "core/tone/ChangedRuns.h"

namespace varnock {

// The instrument's bytes at address before and after a store or a load, as
// the instrument sent or took them, so a step can write either back.
struct MemoryRecord {
    SynthAddress address;
    std::vector<std::uint8_t> before;
    std::vector<std::uint8_t> after;
};

// What writing the record's old (new) bytes over its new (old) ones has to
// send, in address order, none longer than one data set may carry. Bytes
// only the target side knows count as changed: a store the image knows
// only in part wrote them too.
std::vector<ByteRun> RunsToWrite(const MemoryRecord& record, bool toOld);

// Copies the bytes of over (at overAddress) that fall inside bytes (at
// address) into it.
void Overlay(std::vector<std::uint8_t>& bytes, SynthAddress address,
             const std::vector<std::uint8_t>& over, SynthAddress overAddress);

} // namespace varnock
