// Random memory images and MIDI into the sound engine: whatever it is fed,
// every sample it renders is finite and within ±1.0.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "core/sound/SoundEngine.h"

namespace varnock {
namespace {

// The image's bytes in order, the mode first; what the input lacks stays zero.
std::span<const std::uint8_t> FillImage(std::span<const std::uint8_t> bytes, SoundImage& image) {
    if (bytes.empty()) {
        return bytes;
    }
    image.mode = (bytes[0] & 1) ? SynthMode::Performance : SynthMode::MultiTimbral;
    bytes = bytes.subspan(1);
    const auto take = [&](std::span<std::uint8_t> into) {
        const std::size_t n = std::min(into.size(), bytes.size());
        std::copy_n(bytes.begin(), n, into.begin());
        bytes = bytes.subspan(n);
    };
    take(image.system);
    take(image.timbres);
    take(image.patch);
    for (ToneRecord& tone : image.tones) {
        take(tone);
    }
    take(image.rhythm);
    // A rhythm key's tone is one of the eight above: the input stays short.
    for (std::size_t t = 0; t < image.rhythmTones.size(); ++t) {
        image.rhythmTones[t] = image.tones[t % image.tones.size()];
    }
    return bytes;
}

void Check(const float* samples, int n) {
    for (int i = 0; i < n; ++i) {
        if (!std::isfinite(samples[i]) || std::abs(samples[i]) > 1.0f) {
            std::abort();
        }
    }
}

} // namespace
} // namespace varnock

// The first byte picks the sample rate; then the image; then three-byte
// messages, each followed by a block of the length its last byte gives.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace varnock;
    if (size == 0) {
        return 0;
    }
    static constexpr double kRates[] = {8000.0, 44100.0, 48000.0, 96000.0};
    SoundEngine engine(kRates[data[0] & 3]);
    SoundImage image;
    auto midi = FillImage(std::span<const std::uint8_t>(data + 1, size - 1), image);
    static float left[512];
    static float right[512];
    while (midi.size() >= 3) {
        engine.Receive(midi.first(3));
        const int frames = 1 + midi[2] * 2;
        engine.Render(image, left, right, frames);
        Check(left, frames);
        Check(right, frames);
        midi = midi.subspan(3);
    }
    engine.Render(image, left, right, 512);
    Check(left, 512);
    Check(right, 512);
    return 0;
}
