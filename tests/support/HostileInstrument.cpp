/*
 * Answers a request by its address: the usual reply is a data set of computed bytes, and four
 * special addresses select silence, noise, a short reply or a bad checksum.
 */
#include "tests/support/HostileInstrument.h"

#include <algorithm>
#include <iterator>

#include "tests/support/DataSets.h"

namespace varnock::testsupport {

namespace {

// An unfinished message, then the data set with a realtime byte inside.
Bytes Noisy(SynthAddress address, int size) {
    Bytes noisy = HandDataSet(address, AnswerData(size));
    // Index 9 is just past the first data byte, so the realtime byte splits the data.
    noisy.insert(noisy.begin() + 9, 0xFE);
    Bytes broken{0xF0, 0x41, 0x10, 0x16, 0x12, 0x7F, 0x00, 0x00, 0x01};
    std::copy(noisy.begin(), noisy.end(), std::back_inserter(broken));
    return broken;
}

} // namespace

Bytes AnswerData(int n) {
    Bytes b(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        // The mask keeps data bytes below 0x80: 3, 8, 13 and so on, with i = 25 wrapping from 128
        // to 0.
        b[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>((i * 5 + 3) & 0x7F);
    }
    return b;
}

std::optional<Bytes> HostileAnswer(const Bytes& m) {
    if (m.size() != 13 || m[0] != 0xF0 || m[4] != 0x11) {
        return m;
    }
    const SynthAddress address = m[5] << 16 | m[6] << 8 | m[7];
    // Seven bits per byte: 00 01 00 asks for 128 bytes.
    const int size = m[8] << 14 | m[9] << 7 | m[10];
    if (address == kUnanswered) {
        return std::nullopt;
    }
    if (address == kNoisy) {
        return Noisy(address, size);
    }
    Bytes answer = HandDataSet(address, AnswerData(address == kShort ? 4 : size));
    if (address == kCorrupt) {
        // The checksum sits just before the closing F7; flipping its lowest bit keeps it a valid
        // data byte.
        answer[answer.size() - 2] ^= 0x01;
    }
    return answer;
}

} // namespace varnock::testsupport
