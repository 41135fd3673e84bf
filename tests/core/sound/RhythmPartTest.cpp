// The rhythm part measured on what it renders: each key sounds the tone its
// setup names, at the setup's pan, level and reverb switch.

#include <gtest/gtest.h>

#include <cmath>
#include <span>

#include "SignalMeasures.h"
#include "SoundFixture.h"
#include "core/instrument/FactoryContents.h"

namespace varnock::testing {
namespace {

constexpr double kC4 = 261.6255653005986;
constexpr int kRhythmChannel = 9;
constexpr int kRhythmTones = kTonesPerGroup; // rhythm tone r01 in a key's tone byte

// Two rhythm tones and one memory tone, each a plain square a few semitones
// from C4, so the pitch tells which one sounds.
constexpr int kFifthUp = kRhythmTones + 5;
constexpr int kOctaveDown = kRhythmTones + 6;
constexpr int kMemoryThird = 3;

void SetKey(SoundImage& image, int key, int tone, int level, int pan, int reverb) {
    const auto at = static_cast<std::size_t>(key - kRhythmFirstKey) * kRhythmKeySize;
    image.rhythm[at + kRhythmTone] = static_cast<std::uint8_t>(tone);
    image.rhythm[at + kRhythmLevel] = static_cast<std::uint8_t>(level);
    image.rhythm[at + kRhythmPanpot] = static_cast<std::uint8_t>(pan);
    image.rhythm[at + kRhythmReverbSwitch] = static_cast<std::uint8_t>(reverb);
}

SoundImage RhythmImage() {
    SoundImage image = PlainImage();
    image.system[kSystemReceiveChannel + kRhythmPart] = kRhythmChannel;
    image.system[kSystemPartialReserve + kRhythmPart] = 8;
    for (const auto& [tone, semitones] :
         {std::pair{kFifthUp, 7}, std::pair{kOctaveDown, -12}, std::pair{kMemoryThird, 4}}) {
        ToneRecord& record = image.rhythmTones[static_cast<std::size_t>(tone)];
        record = PlainTone();
        Partial(record, 0)[kPartialPitchCoarse] = static_cast<std::uint8_t>(36 + semitones);
    }
    SetKey(image, 40, kFifthUp, 100, 0, 0);
    SetKey(image, 41, kOctaveDown, 100, 14, 0);
    SetKey(image, 42, kMemoryThird, 100, 7, 0);
    SetKey(image, 43, kRhythmToneOff, 100, 7, 0);
    SetKey(image, 44, kFifthUp, 0, 7, 0);
    return image;
}

std::span<const float> From(const std::vector<float>& signal, double seconds) {
    return std::span<const float>(signal).subspan(static_cast<std::size_t>(seconds * kRate));
}

TEST(RhythmPart, EachKeySoundsTheToneItNamesAtItsPan) {
    struct Case {
        const char* what;
        int key;
        int channel;
        double hz; // 0: silent
        double leftShare;
    };
    const Case cases[] = {
        {"a rhythm tone hard left, at its own pitch", 40, kRhythmChannel, kC4 * 1.4983, 1.0},
        {"another one hard right", 41, kRhythmChannel, kC4 / 2, 0.0},
        {"a memory tone in the middle", 42, kRhythmChannel, kC4 * 1.2599, 0.5},
        {"a key set to OFF", 43, kRhythmChannel, 0, 0},
        {"a key at level 0", 44, kRhythmChannel, 0, 0},
        {"a key below the setup", kRhythmFirstKey - 1, kRhythmChannel, 0, 0},
        {"a key above the setup", kRhythmFirstKey + kRhythmKeyCount, kRhythmChannel, 0, 0},
        {"a setup key on another channel", 40, 3, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Player player;
        player.image = RhythmImage();
        // Part 4 listens on channel 4 and has no reserve: only the rhythm part may sound.
        player.NoteOn(c.key, 127, c.channel);
        const auto left = player.Render(0.5);
        const double l = Rms(From(left, 0.1));
        const double r = Rms(From(player.right, 0.1));
        if (c.hz == 0) {
            EXPECT_LT(l + r, 1e-5);
            continue;
        }
        const auto& louder = l >= r ? left : player.right;
        EXPECT_NEAR(ZeroCrossingHz(From(louder, 0.1), kRate), c.hz, c.hz * 0.003);
        EXPECT_NEAR(l * l / (l * l + r * r), c.leftShare, 0.01);
    }
}

TEST(RhythmPart, FollowsItsSetupReserveAndVolumeWhileItPlays) {
    Player player;
    player.image = RhythmImage();
    player.NoteOn(42, 127, kRhythmChannel);
    const double full = Rms(From(player.Render(0.3), 0.1));
    ASSERT_GT(full, 0.01);

    // A level moved in the setup is heard on the held key.
    SetKey(player.image, 42, kMemoryThird, 50, 7, 0);
    const double halfLevel = Rms(From(player.Render(0.3), 0.1));
    EXPECT_LT(halfLevel, 0.5 * full);
    EXPECT_GT(halfLevel, 0.01 * full);

    player.image.system[kSystemVolume + kRhythmPart] = 0;
    EXPECT_LT(Rms(From(player.Render(0.3), 0.1)), 1e-5) << "rhythm volume 0";

    Player reserveless;
    reserveless.image = RhythmImage();
    reserveless.image.system[kSystemPartialReserve + kRhythmPart] = 0;
    reserveless.NoteOn(42, 127, kRhythmChannel);
    EXPECT_LT(Rms(reserveless.Render(0.3)), 1e-5) << "rhythm reserve 0";
}

TEST(RhythmPart, OnlyKeysWithTheReverbSwitchOnLeaveATail) {
    for (const int reverb : {0, 1}) {
        Player player;
        player.image = RhythmImage();
        player.image.system[kSystemReverbMode] = 2;
        player.image.system[kSystemReverbLevel] = 7;
        SetKey(player.image, 40, kFifthUp, 100, 7, reverb);
        player.NoteOn(40, 127, kRhythmChannel);
        player.Render(0.3);
        player.Send({0xB0 | kRhythmChannel, 120, 0}); // all sound off: the dry note stops
        const double tail = Rms(From(player.Render(0.3), 0.05));
        if (reverb == 0) {
            EXPECT_LT(tail, 1e-5);
        } else {
            EXPECT_GT(tail, 1e-3);
        }
    }
}

TEST(RhythmPart, PlaysBesideThePatchInPerformanceMode) {
    Player player;
    player.image = RhythmImage();
    player.image.mode = SynthMode::Performance;
    player.NoteOn(41, 127, kRhythmChannel);
    player.NoteOn(72, 127, 0); // the patch's upper tone, C5
    const auto left = player.Render(0.5);
    EXPECT_GT(MagnitudeAt(From(player.right, 0.1), kC4 / 2, kRate), 0.01) << "the rhythm key";
    EXPECT_GT(MagnitudeAt(From(left, 0.1), kC4 * 2, kRate), 0.01) << "the patch";
}

// The factory's setup: every key from B1 sounds a rhythm tone, the last one
// is set to OFF, and the channel is the tenth.
TEST(RhythmPart, EveryFactoryKeySoundsOnChannelTen) {
    InstrumentMemory memory;
    FillFactoryContents(memory);
    SoundImage image;
    CaptureSound(memory, SynthMode::MultiTimbral, image);
    for (int key = kRhythmFirstKey; key < kRhythmFirstKey + kRhythmKeyCount; ++key) {
        Player player;
        player.image = image;
        player.NoteOn(key, 100, kRhythmChannel);
        const auto left = player.Render(0.1);
        const double level = Rms(left) + Rms(player.right);
        if (key == kRhythmFirstKey + kRhythmKeyCount - 1) {
            EXPECT_LT(level, 1e-5) << "key " << key << " is OFF";
        } else {
            EXPECT_GT(level, 1e-3) << "key " << key;
        }
    }
}

} // namespace
} // namespace varnock::testing
