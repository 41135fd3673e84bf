/*
 * Builds sound images for auditioning from the editor's copy of the instrument memory. SystemSound
 * copies the system area, then leaves part 1 as the one receiving part with 32 partials in
 * reserve. ToneSound and PatchSound add the temporary tone or patch on top of that.
 */
#include "core/sound/EditorSound.h"

#include <algorithm>

namespace varnock {

namespace {

constexpr std::uint8_t kNoChannel = 16;

SoundImage SystemSound(const SynthMemory& memory, SynthMode mode) {
    SoundImage image;
    image.mode = mode;
    image.system = memory.systemArea;
    // The rhythm part stays quiet too: an audition plays one sound.
    std::fill_n(image.system.begin() + kSystemReceiveChannel, kPartCount + 1, kNoChannel);
    // Channels count from 0 here, and the fill above has switched this part off too, so this must
    // follow it.
    image.system[kSystemReceiveChannel] = 0;
    image.system[kSystemPartialReserve] = 32;
    return image;
}

} // namespace

SoundImage ToneSound(const SynthMemory& memory, int toneTemp) {
    const int n = std::clamp(toneTemp, 0, kToneTempCount - 1);
    SoundImage image = SystemSound(memory, SynthMode::MultiTimbral);
    // Areas past the last part wrap round: n = 8 takes part 0's timbre, volume and panpot.
    const auto& timbre = memory.partTimbres[static_cast<std::size_t>(n % kPartCount)].bytes;
    std::copy(timbre.begin(), timbre.end(), image.timbres.begin());
    image.system[kSystemVolume] = memory.systemArea[kSystemVolume + n % kPartCount];
    image.system[kSystemPanpot] = memory.systemArea[kSystemPanpot + n % kPartCount];
    image.tones[0] = memory.toneTemps[static_cast<std::size_t>(n)];
    return image;
}

SoundImage PatchSound(const SynthMemory& memory) {
    SoundImage image = SystemSound(memory, SynthMode::Performance);
    image.patch = memory.patchTemp;
    image.tones[kUpperToneTemp] = memory.toneTemps[kUpperToneTemp];
    image.tones[kLowerToneTemp] = memory.toneTemps[kLowerToneTemp];
    return image;
}

} // namespace varnock
