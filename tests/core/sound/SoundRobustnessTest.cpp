// Whatever the bytes say, the engine renders finite samples within ±1.0:
// libraries from elsewhere carry values beyond every range.

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <string>

#include "SignalMeasures.h"
#include "SoundFixture.h"
#include "core/synth/PcmWaveNames.h"

namespace varnock::testing {
namespace {

// Both ends of the byte, both sides of the 7-bit limit and of the midpoint 64, and a few values
// between them. Testing all 256 would multiply the number of renders.
constexpr int kValues[] = {0, 1, 7, 50, 63, 64, 100, 127, 128, 200, 255};

// The first bad sample, or an empty text.
std::string Fault(const std::vector<float>& left, const std::vector<float>& right) {
    // Both channels must have the same length. The finite test is needed besides the range test,
    // since a NaN compares false with 1.0 and would slip through; exactly 1.0 is accepted.
    for (std::size_t i = 0; i < left.size(); ++i) {
        for (const float s : {left[i], right[i]}) {
            if (!std::isfinite(s) || std::abs(s) > 1.0f) {
                return "sample " + std::to_string(i) + " is " + std::to_string(s);
            }
        }
    }
    return {};
}

// Parts 1 and 2 and the rhythm part (channel 9), bent and modulated.
std::string PlayChord(Player& player) {
    // Controller 1 is the modulation wheel, here at its top. The bend bytes 0, 127 make 16256 of
    // at most 16383, almost fully up. The low digit of each status byte is the channel counted
    // from 0, so 8 is the ninth.
    player.Send({0xB0, 1, 127});
    player.Send({0xE0, 0, 127});
    player.Send({0xB8, 1, 127});
    player.Send({0xE8, 0, 127});
    for (const int key : {0, 36, 60, 67, 127}) {
        for (int channel : {0, 1, 8}) {
            player.NoteOn(key, 127, channel);
        }
    }
    auto left = player.Render(0.03);
    // Checked before the keys are released, because the next render replaces the right channel.
    std::string fault = Fault(left, player.right);
    for (const int key : {0, 36, 60, 67, 127}) {
        for (int channel : {0, 1, 8}) {
            player.NoteOff(key, channel);
        }
    }
    left = player.Render(0.02);
    // The earlier fault is reported if there is one; otherwise the release is checked too.
    return fault.empty() ? Fault(left, player.right) : fault;
}

// All four partials in play, so every partial byte is heard.
SoundImage FullImage(SynthMode mode) {
    SoundImage image = PlainImage();
    image.mode = mode;
    // A part without a reserve stays silent, so the second part and the rhythm part need one for
    // their bytes to have any effect.
    image.system[kSystemPartialReserve + 1] = 32;
    image.system[kSystemPartialReserve + kRhythmPart] = 32;
    for (ToneRecord& tone : image.tones) {
        tone[kTonePartialMute] = 15;
        tone[kToneStructure12] = 1;
        tone[kToneStructure34] = 6;
    }
    // Copies the finished first tone, so it must come after the loop that sets up the tones.
    image.rhythmTones.fill(image.tones[0]);
    for (int k = 0; k < kRhythmKeyCount; ++k) {
        const auto key =
            std::span(image.rhythm).subspan(static_cast<std::size_t>(k) * kRhythmKeySize);
        key[kRhythmTone] = static_cast<std::uint8_t>(k * 2);
        key[kRhythmLevel] = 100;
        key[kRhythmPanpot] = 7;
        key[kRhythmReverbSwitch] = 1;
    }
    return image;
}

// One byte is changed at a time on a fresh player, so a failure names the offset and value
// responsible and nothing carries over from the previous note. The name is skipped because it does
// not shape the sound.
TEST(Robustness, EveryValueOfEveryToneByte) {
    for (int offset = kToneNameLength; offset < kToneRecordSize; ++offset) {
        for (const int value : kValues) {
            Player player;
            player.image = FullImage(SynthMode::MultiTimbral);
            player.image.tones[0][offset] = static_cast<std::uint8_t>(value);
            const std::string fault = PlayChord(player);
            ASSERT_TRUE(fault.empty()) << "tone byte " << offset << " = " << value << ": " << fault;
        }
    }
}

TEST(Robustness, EveryValueOfEverySystemTimbreAndPatchByte) {
    for (const SynthMode mode : {SynthMode::MultiTimbral, SynthMode::Performance}) {
        // The accessor is a template parameter, so one loop serves all three areas. A failed
        // assertion leaves only this lambda: the areas after it still run, each stopping at its
        // own first fault.
        const auto check = [&](const char* area, std::size_t size, auto byteOf) {
            for (std::size_t offset = 0; offset < size; ++offset) {
                for (const int value : kValues) {
                    Player player;
                    player.image = FullImage(mode);
                    byteOf(player.image, offset) = static_cast<std::uint8_t>(value);
                    const std::string fault = PlayChord(player);
                    ASSERT_TRUE(fault.empty())
                        << area << " byte " << offset << " = " << value << ": " << fault;
                }
            }
        };
        check("system", kSystemAreaSize,
              [](SoundImage& image, std::size_t i) -> std::uint8_t& { return image.system[i]; });
        check("timbre", kTimbreTempAreaSize,
              [](SoundImage& image, std::size_t i) -> std::uint8_t& { return image.timbres[i]; });
        check("patch", kPatchRecordSize,
              [](SoundImage& image, std::size_t i) -> std::uint8_t& { return image.patch[i]; });
        // The same byte of every rhythm key at once: the chord's keys all read it.
        for (int byte = 0; byte < kRhythmKeySize; ++byte) {
            for (const int value : kValues) {
                Player player;
                player.image = FullImage(mode);
                // Starts at the byte's place in the first key's record and steps by whole records.
                for (std::size_t at = static_cast<std::size_t>(byte); at < kRhythmSetupSize;
                     at += kRhythmKeySize) {
                    player.image.rhythm[at] = static_cast<std::uint8_t>(value);
                }
                const std::string fault = PlayChord(player);
                ASSERT_TRUE(fault.empty())
                    << "rhythm key byte " << byte << " = " << value << ": " << fault;
            }
        }
    }
}

// Unlike the tests above, this sets all bytes to the same extreme together, so that their effects
// add up, and varies the sample rate as well. The engine is used directly because the player is
// fixed to one rate.
TEST(Robustness, EverythingAtItsLimitAtAnySampleRate) {
    for (const double rate : {8000.0, 22050.0, 44100.0, 96000.0, 192000.0}) {
        for (const int fill : {0, 127, 255}) {
            SoundImage image;
            image.system.fill(static_cast<std::uint8_t>(fill));
            image.timbres.fill(static_cast<std::uint8_t>(fill));
            image.patch.fill(static_cast<std::uint8_t>(fill));
            image.rhythm.fill(static_cast<std::uint8_t>(fill));
            for (ToneRecord& tone : image.tones) {
                tone.fill(static_cast<std::uint8_t>(fill));
            }
            image.rhythmTones.fill(image.tones[0]);
            // Filled with 127 or 255, the first part would not listen to channel 0, and the notes
            // below would test only silence.
            image.system[kSystemReceiveChannel] = 0;
            SoundEngine engine(rate);
            // 32 keys, from 0 to 124, all sent before the first sample is rendered.
            for (int key = 0; key < 128; key += 4) {
                const std::uint8_t on[] = {0x90, static_cast<std::uint8_t>(key), 127};
                engine.Receive(on);
            }
            std::vector<float> left(static_cast<std::size_t>(rate * 0.05));
            std::vector<float> right(left.size());
            // The whole 50 ms go in one call, from 400 frames at 8 kHz to 9600 at 192 kHz, so this
            // also tries block lengths other than the player's 256.
            engine.Render(image, left.data(), right.data(), static_cast<int>(left.size()));
            EXPECT_EQ(Fault(left, right), "") << rate << " Hz, every byte " << fill;
        }
    }
}

// Denormal numbers cost a hundred times a normal operation on many cores:
// a tail fading towards silence must reach zero without producing any.
// Underflow is the floating-point flag that every denormal result raises.
TEST(Robustness, FadingTailsProduceNoDenormals) {
    // Released notes, and held ones whose tone does not sustain.
    for (const bool held : {false, true}) {
        for (const SynthMode mode : {SynthMode::MultiTimbral, SynthMode::Performance}) {
            Player player;
            player.image = FullImage(mode);
            // Reverb is set in both the system area and the patch, so that it is on in either
            // mode; its tail is part of what must fade cleanly.
            player.image.system[kSystemReverbMode] = 2;
            player.image.system[kSystemReverbLevel] = 7;
            player.image.patch[kPatchReverbMode] = 2;
            player.image.patch[kPatchReverbLevel] = 7;
            for (ToneRecord& tone : player.image.tones) {
                tone[kToneEnvMode] = held ? 1 : 0;
            }
            player.image.rhythmTones.fill(player.image.tones[0]);
            // Applies one action to each of the nine pairs of key and channel, so that the
            // releases match the notes exactly.
            const auto send = [&](auto play) {
                for (const int key : {36, 60, 67}) {
                    for (int channel : {0, 1, 8}) {
                        play(key, channel);
                    }
                }
            };
            send([&](int key, int channel) { player.NoteOn(key, 127, channel); });
            player.Render(0.5);
            if (!held) {
                send([&](int key, int channel) { player.NoteOff(key, channel); });
            }
            // Cleared after the attack and the note-offs, so that only the tail is judged.
            std::feclearexcept(FE_UNDERFLOW);
            for (int second = 0; second < 60; ++second) {
                player.Render(1.0);
                // The flag stays set once raised, so one look per second covers every operation of
                // that second, and the message tells how far the fade had come.
                ASSERT_FALSE(std::fetestexcept(FE_UNDERFLOW))
                    << (held ? "held" : "released") << ", second " << second;
            }
        }
    }
}

TEST(StandIns, EveryPcmWaveSounds) {
    for (int wave = 0; wave < kPcmWaveCount; ++wave) {
        Player player;
        ToneRecord& tone = player.image.tones[0];
        tone[kToneStructure12] = 2; // the first partial plays PCM
        // The wave number is split into a bank, chosen by the waveform byte, and an index within
        // it: wave kPcmBankSize is entry 0 of the second bank.
        Partial(tone, 0)[kPartialWaveform] = wave >= kPcmBankSize ? kPcmBank2Waveform : 0;
        Partial(tone, 0)[kPartialPcmWave] = static_cast<std::uint8_t>(wave % kPcmBankSize);
        player.NoteOn(60);
        const auto out = player.Render(0.15);
        // The level is averaged from the very start of the note, so a short wave that has ended
        // before 0.15 s still counts.
        EXPECT_GT(Rms(out), 1e-3) << PcmWaveName(wave);
        EXPECT_EQ(Fault(out, player.right), "") << PcmWaveName(wave);
    }
}

} // namespace
} // namespace varnock::testing
