/*
 * Builds a neutral sound image and drives an engine with it. The plain tone fills all tone slots
 * of the plain image, and a player pairs one such image with one engine. Notes reach the engine as
 * MIDI messages, while the image is handed over with each rendered block, so a test can edit bytes
 * between two renders and hear the result in the next.
 */
#include "SoundFixture.h"

#include <algorithm>

namespace varnock::testing {

ToneRecord PlainTone() {
    ToneRecord tone{};
    std::fill_n(tone.begin(), kToneNameLength, ' ');
    tone[kToneStructure12] = 0;
    tone[kToneStructure34] = 0;
    tone[kTonePartialMute] = 1;
    tone[kToneEnvMode] = 0;
    for (int p = 0; p < kPartialCount; ++p) {
        PartialRecord partial = Partial(tone, p);
        // Cleared first, so that bytes the helper does not set are zero; the assignments after it
        // then have the last word.
        std::fill(partial.begin(), partial.end(), 0);
        SetPlainPartial(partial);
        partial[kPartialPitchBender] = 1;
        for (int i = 0; i < 4; ++i) {
            partial[kPartialPEnvLevel0 + i] = 50;
        }
        partial[kPartialTvaEnvTime4] = 10;
    }
    return tone;
}

SoundImage PlainImage() {
    SoundImage image;
    image.mode = SynthMode::MultiTimbral;
    image.system[kSystemMasterTune] = 64;
    image.system[kSystemReverbMode] = 8;
    image.system[kSystemPartialReserve] = 32;
    // The inclusive bound covers one more channel and volume entry than there are pan and timbre
    // entries, which the next loop fills.
    for (int part = 0; part <= kPartCount; ++part) {
        image.system[kSystemReceiveChannel + part] = static_cast<std::uint8_t>(part);
        image.system[kSystemVolume + part] = 100;
    }
    for (int part = 0; part < kPartCount; ++part) {
        image.system[kSystemPanpot + part] = 7;
        const auto timbre = std::span(image.timbres).subspan(part * kTimbreTempRecordSize);
        timbre[kTimbreKeyShift] = 24;
        timbre[kTimbreFineTune] = 50;
        timbre[kTimbreBenderRange] = 2;
        timbre[kTimbreAssignMode] = 2;
    }
    image.patch[kPatchSplitPoint] = 24;
    image.patch[kPatchKeyShift] = 24;
    image.patch[kPatchKeyShift + 1] = 24;
    image.patch[kPatchFineTune] = 50;
    image.patch[kPatchFineTune + 1] = 50;
    image.patch[kPatchAssignMode] = 2;
    image.patch[kPatchAssignMode + 1] = 2;
    image.patch[kPatchReverbMode] = 8;
    image.patch[kPatchBalance] = 50;
    image.patch[kPatchLevel] = 100;
    image.tones.fill(PlainTone());
    return image;
}

// The channel counts from 0 and is merged into the status byte unmasked, so it must stay within 0
// to 15.
void Player::NoteOn(int key, int velocity, int channel) {
    Send({static_cast<std::uint8_t>(0x90 | channel), static_cast<std::uint8_t>(key),
          static_cast<std::uint8_t>(velocity)});
}

void Player::NoteOff(int key, int channel) {
    Send({static_cast<std::uint8_t>(0x80 | channel), static_cast<std::uint8_t>(key), 0});
}

void Player::Send(std::vector<std::uint8_t> message) {
    engine.Receive(message);
}

std::vector<float> Player::Render(double seconds) {
    const int frames = static_cast<int>(seconds * kRate);
    std::vector<float> left(static_cast<std::size_t>(frames));
    // Replaces the previous right channel, so read it before rendering again.
    right.assign(left.size(), 0.0f);
    constexpr int kBlock = 256;
    for (int at = 0; at < frames; at += kBlock) {
        // The last block may be shorter: 1440 frames are five blocks of 256 and one of 160.
        const int n = std::min(kBlock, frames - at);
        engine.Render(image, left.data() + at, right.data() + at, n);
    }
    return left;
}

} // namespace varnock::testing
