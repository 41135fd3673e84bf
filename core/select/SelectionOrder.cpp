/*
 * Sorts item numbers by name and leaves the names where they are. Each public order function hands
 * NameOrder a count, a length limit and a way to find the name of item n, and gets back the
 * numbers 0 to count - 1 rearranged by CompareNames.
 */
#include "core/select/SelectionOrder.h"

#include <algorithm>
#include <numeric>

#include "core/synth/SynthMemory.h"

namespace varnock {

namespace {

// Only ASCII letters are folded. Working in unsigned char puts bytes above 127 after the ASCII
// ones even where char is signed.
unsigned char Upper(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 'a' && u <= 'z' ? static_cast<unsigned char>(u - 'a' + 'A') : u;
}

template <typename NameOf>
std::vector<std::uint16_t> NameOrder(int count, std::size_t limit, NameOf nameOf) {
    std::vector<std::uint16_t> order(static_cast<std::size_t>(count));
    std::iota(order.begin(), order.end(), std::uint16_t{0});
    std::sort(order.begin(), order.end(), [&](std::uint16_t a, std::uint16_t b) {
        return CompareNames(nameOf(a), nameOf(b), limit) < 0;
    });
    return order;
}

const char* TimbreToneName(const SynthMemory& memory, int slot) {
    const TimbreRef& ref = memory.timbreMemory[static_cast<std::size_t>(slot)];
    const int tone = ref.toneGroup * kTonesPerGroup + ref.toneNumber;
    // The number is checked by itself because a too large one could still give a valid index, but
    // in another group: group 0 with number 70 would name tone 6 of group 1.
    if (ref.toneNumber >= kTonesPerGroup || tone >= kToneNameCount) {
        return "?";
    }
    return memory.toneNames[static_cast<std::size_t>(tone)].data();
}

} // namespace

int CompareNames(const char* a, const char* b, std::size_t limit) {
    for (std::size_t i = 0; i < limit; ++i) {
        const unsigned char x = Upper(a[i]);
        const unsigned char y = Upper(b[i]);
        if (x != y) {
            return x < y ? -1 : 1;
        }
        // Both bytes are equal here, so a zero means that both names end together.
        if (x == 0) {
            return 0;
        }
    }
    return 0;
}

std::vector<std::uint16_t> PatchNameOrder(const SynthMemory& memory) {
    // The extra byte takes in the zero that follows the 16 name characters.
    return NameOrder(kMemorySlotCount, kPatchNameLength + 1, [&](int n) {
        return memory.patchSummaries[static_cast<std::size_t>(n)].name.data();
    });
}

std::vector<std::uint16_t> TimbreNameOrder(const SynthMemory& memory) {
    return NameOrder(kMemorySlotCount, kToneNameLength + 1,
                     [&](int n) { return TimbreToneName(memory, n); });
}

std::vector<std::uint16_t> ToneNameOrder(const SynthMemory& memory) {
    return NameOrder(kToneNameCount, kToneNameLength + 1,
                     [&](int n) { return memory.toneNames[static_cast<std::size_t>(n)].data(); });
}

} // namespace varnock
