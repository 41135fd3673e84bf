#include <gtest/gtest.h>

#include "SignalMeasures.h"
#include "SoundFixture.h"
#include "core/sound/EditorSound.h"
#include "core/sound/Phrase.h"

namespace varnock::testing {
namespace {

double PitchOf(const SoundImage& image) {
    std::string error;
    const auto phrase = ParsePhrase("C4:1s", error);
    const RenderedSound sound = RenderPhrase(image, 0, *phrase, kRate);
    return ZeroCrossingHz(std::span<const float>(sound.left).subspan(9600, 30000), kRate);
}

ToneRecord Transposed(int coarse) {
    ToneRecord tone = PlainTone();
    Partial(tone, 0)[kPartialPitchCoarse] = static_cast<std::uint8_t>(coarse);
    Partial(tone, 0)[kPartialTvfCutoff] = 50;
    return tone;
}

// What the editor holds plays whatever the rest of the image says: the tone
// area chosen, or the patch's upper tone in whole mode.
TEST(EditorSound, PlaysTheEditedToneOrPatch) {
    SynthMemory memory;
    const SoundImage plain = PlainImage();
    memory.systemArea = plain.system;
    for (int part = 0; part < kPartCount; ++part) {
        std::copy_n(plain.Timbre(part).begin(), kPartTimbreSize,
                    memory.partTimbres[static_cast<std::size_t>(part)].bytes.begin());
        memory.toneTemps[static_cast<std::size_t>(part)] = Transposed(36 + part);
    }
    memory.patchTemp = plain.patch;

    EXPECT_NEAR(PitchOf(ToneSound(memory, 3)), 311.13, 1.0) << "area 4: three semitones up";
    EXPECT_NEAR(PitchOf(ToneSound(memory, 7)), 392.0, 1.0);
    EXPECT_NEAR(PitchOf(PatchSound(memory)), 261.63, 1.0) << "upper tone, area 1";
    memory.patchTemp[kPatchKeyMode] = 2;
    memory.patchTemp[kPatchSplitPoint] = 30; // F#4: C4 is below it
    EXPECT_NEAR(PitchOf(PatchSound(memory)), 277.18, 1.0) << "lower tone, area 2";
}

} // namespace
} // namespace varnock::testing
