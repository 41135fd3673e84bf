#include "core/instrument/FactoryContents.h"

#include <algorithm>
#include <string_view>

#include "core/synth/PcmWaveNames.h"
#include "core/synth/ToneNames.h"
#include "core/tone/ToneParameterTable.h"

namespace varnock {

namespace {

// xorshift32: the standard distributions differ between libraries, and the
// factory memory must be the same everywhere.
class FactoryRandom {
  public:
    // The multiplication spreads the small, consecutive seeds over the word. Setting the lowest
    // bit keeps the state from being 0, which xorshift would never leave.
    explicit FactoryRandom(std::uint32_t seed) : state_(seed * 2654435761u | 1u) {}

    // Gives 0 to n - 1; n must be above 0. Each call moves the state on, so adding or reordering
    // draws changes the values after them.
    int Below(int n) {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<int>(state_ % static_cast<std::uint32_t>(n));
    }
    // Around(50, 5) draws from 45 to 55, both included. A spread of 0 gives typical itself but
    // still uses up a draw.
    int Around(int typical, int spread) { return typical - spread + Below(2 * spread + 1); }

  private:
    std::uint32_t state_;
};

// Where real tones tend to sit, per partial byte: a typical stored value and
// how far a tone strays from it. Clamped to each parameter's range.
struct ByteShape {
    int typical;
    int spread;
};

// The index is the byte's offset in the partial record, so the order must follow the record. A
// missing entry would leave a {0, 0} at the end without a compile error.
constexpr std::array<ByteShape, kPartialRecordSize> kPartialShape{{
    {36, 12}, {50, 5},  {11, 1},  {1, 0},   {0, 0},   {0, 0},  // pitch, bender, wave
    {30, 30}, {7, 2},   {2, 2},   {0, 1},   {0, 1},            // pulse width, pitch env
    {20, 20}, {20, 20}, {20, 20}, {20, 20},                    // pitch env times
    {50, 10}, {50, 10}, {50, 10}, {50, 0},  {50, 5},           // pitch env levels
    {60, 10}, {5, 5},   {40, 40},                              // LFO
    {60, 40}, {5, 5},   {11, 3},  {64, 60}, {7, 2},            // TVF
    {40, 40}, {30, 30}, {0, 1},   {0, 1},                      // TVF env depth
    {20, 20}, {20, 20}, {20, 20}, {0, 0},   {30, 30},          // TVF env times
    {70, 30}, {70, 30}, {0, 0},   {50, 50},                    // TVF env levels
    {85, 15}, {60, 15}, {91, 20}, {12, 2},  {27, 20}, {12, 2}, // TVA, bias
    {1, 1},   {1, 1},                                          // TVA env follow
    {10, 10}, {40, 40}, {40, 40}, {0, 0},   {40, 40},          // TVA env times
    {90, 10}, {70, 30}, {0, 0},   {50, 50},                    // TVA env levels
}};

// Bytes the editor leaves alone repeat their neighbour, as in real tones.
struct CarriedByte {
    int offset;
    int source;
};
constexpr std::array<CarriedByte, 4> kCarriedBytes{{
    {kPartialTvfEnvCarried, kPartialTvfEnvCarried - 1},
    {kPartialTvfEnvLevelCarried, kPartialTvfEnvSustainLevel},
    {kPartialTvaEnvCarried, kPartialTvaEnvCarried - 1},
    {kPartialTvaEnvLevelCarried, kPartialTvaEnvSustainLevel},
}};

// Six of the eight entries are 15, so drawing an index makes that value the usual one.
constexpr std::array<std::uint8_t, 8> kPartialMutes{15, 15, 15, 7, 15, 3, 15, 15};

int StoredMaximum(int offset) {
    const ToneParameter* parameter = ToneParameterAt(ToneParameterForOffset(offset));
    // Bytes without a parameter may take any 7-bit data value.
    return parameter ? parameter->StoredMaximum() : 127;
}

void FillPartial(ToneRecord& tone, int p, FactoryRandom& random) {
    PartialRecord partial = Partial(tone, p);
    for (int offset = 0; offset < kPartialRecordSize; ++offset) {
        const ByteShape shape = kPartialShape[offset];
        const int value = random.Around(shape.typical, shape.spread);
        // The clamp comes before the cast, so a negative draw becomes 0 rather than a large byte:
        // {0, 1} draws -1, 0 or 1 and stores 0 for the first two.
        partial[offset] = static_cast<std::uint8_t>(std::clamp(value, 0, StoredMaximum(offset)));
    }
    // Runs after the loop, so that the copies take the final, clamped values and are not
    // overwritten by draws of their own.
    for (const CarriedByte& carried : kCarriedBytes) {
        partial[carried.offset] = partial[carried.source];
    }
    // Replaces the wave bytes drawn above, whose shape does not depend on the kind of partial. A
    // PCM partial gets waveform 0 or kPcmBank2Waveform and a wave within the bank, the other kind
    // waveform 0 or 1.
    if (IsPcmPartial(tone, p)) {
        partial[kPartialWaveform] = static_cast<std::uint8_t>(random.Below(2) * kPcmBank2Waveform);
        partial[kPartialPcmWave] = static_cast<std::uint8_t>(random.Below(kPcmBankSize));
    } else {
        partial[kPartialWaveform] = static_cast<std::uint8_t>(random.Below(2));
    }
}

void FillTone(std::span<std::uint8_t> slot, std::string_view name, std::uint32_t seed) {
    // Each tone has its own generator, so a change to the draws of one tone leaves the others as
    // they are.
    FactoryRandom random(seed);
    ToneRecord tone{};
    // The name field is filled with spaces first, since a short name covers only part of it; a
    // long one is cut to the field.
    std::fill_n(tone.begin() + kToneName, kToneNameLength, ' ');
    std::copy_n(name.begin(), std::min<std::size_t>(name.size(), kToneNameLength),
                tone.begin() + kToneName);
    // The common bytes are set before the partials because FillPartial asks IsPcmPartial about
    // this same tone.
    tone[kToneStructure12] = static_cast<std::uint8_t>(random.Below(kStructureCount));
    tone[kToneStructure34] = static_cast<std::uint8_t>(random.Below(kStructureCount));
    tone[kTonePartialMute] = kPartialMutes[random.Below(static_cast<int>(kPartialMutes.size()))];
    tone[kToneEnvMode] = random.Below(8) == 0 ? 1 : 0;
    for (int p = 0; p < kPartialCount; ++p) {
        FillPartial(tone, p, random);
    }
    std::copy(tone.begin(), tone.end(), slot.begin());
}

// A rhythm tone: one PCM partial that decays while the key is held. Each
// names the stand-in wave nearest its name, a tuning and a decay time.
struct RhythmSound {
    int wave;
    int semitones;
    int decay;
};
constexpr std::array<RhythmSound, kTonesPerGroup - 1> kRhythmSounds{{
    {9, 0, 20},    {137, 0, 24},  {10, 0, 45},   {138, 0, 50}, // hi-hats
    {11, 0, 70},   {139, 0, 55},  {11, 2, 30},   {13, 0, 70},  // crash, ride
    {141, 0, 50},  {13, 2, 30},   {15, 0, 55},   {143, 0, 30}, // ride, cup
    {16, 0, 65},   {144, 0, 45},  {0, 0, 35},    {1, 0, 35},   // china, splash, bass drums
    {2, 0, 40},    {128, 0, 30},  {3, 0, 35},    {4, 0, 35},   // bass drum, snares
    {5, 0, 35},    {6, 0, 35},    {131, 0, 40},  {132, 0, 40}, //
    {18, 0, 20},   {134, 0, 45},  {110, 0, 40},  {7, 5, 45},   // rim, brushes, toms
    {7, 0, 45},    {8, -5, 50},   {135, 5, 45},  {135, 0, 45}, //
    {136, -5, 50}, {7, 7, 40},    {8, 2, 45},    {8, -7, 50},  //
    {7, 12, 35},   {135, 12, 35}, {19, 0, 30},   {24, 0, 40},  // high toms, clap, tambourine
    {23, 0, 30},   {22, 0, 30},   {150, -4, 30}, {20, 0, 25},  // cowbell, bongos, congas
    {21, 0, 35},   {149, -5, 40}, {27, 0, 35},   {28, 0, 40},  // congas, timbales
    {25, 0, 35},   {153, -4, 35}, {29, 0, 30},   {157, 0, 25}, // agogos, cabasa, maracas
    {40, 24, 25},  {40, 24, 50},  {54, 0, 40},   {26, 0, 20},  // whistles, guiro, claves
    {154, 5, 20},  {52, 12, 70},  {26, 7, 25},   {51, 0, 70},  // castanets, triangle, block, bell
    {30, 0, 45},   {31, 0, 60},   {2, -7, 50},                 // native drums
}};

void FillRhythmTone(std::span<std::uint8_t> slot, std::string_view name, const RhythmSound& sound) {
    ToneRecord tone{};
    std::fill_n(tone.begin() + kToneName, kToneNameLength, ' ');
    std::copy_n(name.begin(), std::min<std::size_t>(name.size(), kToneNameLength),
                tone.begin() + kToneName);
    tone[kToneStructure12] = 2; // the first partial is a PCM partial
    tone[kToneStructure34] = 0;
    tone[kTonePartialMute] = 1;
    tone[kToneEnvMode] = 1; // no sustain
    for (int p = 0; p < kPartialCount; ++p) {
        PartialRecord partial = Partial(tone, p);
        SetPlainPartial(partial);
        partial[kPartialPitchCoarse] = static_cast<std::uint8_t>(36 + sound.semitones);
        partial[kPartialTvaVeloSens] = 60;
        partial[kPartialTvaEnvTime1 + 1] = static_cast<std::uint8_t>(sound.decay);
        partial[kPartialTvaEnvLevel2] = 40;
        partial[kPartialTvaEnvSustainLevel] = 0;
        partial[kPartialTvaEnvTime1 + 2] = static_cast<std::uint8_t>(sound.decay);
        partial[kPartialTvaEnvTime4] = static_cast<std::uint8_t>(sound.decay / 2);
        for (const CarriedByte& carried : kCarriedBytes) {
            partial[carried.offset] = partial[carried.source];
        }
    }
    PartialRecord first = Partial(tone, 0);
    first[kPartialWaveform] = sound.wave >= kPcmBankSize ? kPcmBank2Waveform : 0;
    first[kPartialPcmWave] = static_cast<std::uint8_t>(sound.wave % kPcmBankSize);
    std::copy(tone.begin(), tone.end(), slot.begin());
}

// Memory tone names: eight characters of sound, eight of instrument.
constexpr std::array<std::string_view, 8> kToneFlavours{"Soft", "Hard", "Warm", "Cold",
                                                        "Big",  "Tiny", "Fat",  "Airy"};
constexpr std::array<std::string_view, 8> kToneKinds{"Piano", "Organ", "Pad", "Bass",
                                                     "Lead",  "Bell",  "Str", "Brass"};

void FillTones(InstrumentMemory& memory) {
    ToneNameTable names;
    InitToneNames(names);
    for (int group : {kGroupA, kGroupB, kGroupR}) {
        for (int number = 0; number < kTonesPerGroup; ++number) {
            const auto slot = memory.Tone(group, number);
            const std::string_view name = ToneName(names, group, number);
            if (group == kGroupR && number < static_cast<int>(kRhythmSounds.size())) {
                FillRhythmTone(slot, name, kRhythmSounds[number]);
            } else {
                FillTone(slot, name,
                         static_cast<std::uint32_t>(group * kTonesPerGroup + number + 1));
            }
        }
    }
    for (int number = 0; number < kTonesPerGroup; ++number) {
        std::string name(kToneFlavours[number / 8]);
        name += kToneKinds[number % 8];
        FillTone(memory.Tone(kGroupI, number), name,
                 static_cast<std::uint32_t>(kGroupI * kTonesPerGroup + number + 1));
    }
}

// Timbre slot n plays preset tone n: a01-a64 in bank A, b01-b64 in bank B.
void FillTimbres(InstrumentMemory& memory) {
    for (int slot = 0; slot < kMemorySlotCount; ++slot) {
        std::span<std::uint8_t> timbre = memory.TimbreSlot(slot);
        // Slot 70 gives group 1 and number 6, which is b07.
        timbre[kTimbreToneGroup] = static_cast<std::uint8_t>(slot / kTonesPerGroup);
        timbre[kTimbreToneNumber] = static_cast<std::uint8_t>(slot % kTonesPerGroup);
        // Bytes of the slot not set here keep what they held.
        timbre[kTimbreKeyShift] = 24;
        timbre[kTimbreFineTune] = 50;
        timbre[kTimbreBenderRange] = 2;
        timbre[kTimbreAssignMode] = 2;
        timbre[kTimbreReverbSwitch] = 1;
    }
}

// Patch names are a character and a sound; each sound names its two preset
// tones by index 0-127 (group a, then b).
constexpr std::array<std::string_view, 8> kPatchFlavours{"Warm", "Bright", "Dark", "Soft",
                                                         "Fat",  "Glassy", "Wide", "Pure"};
struct PatchSound {
    std::string_view name;
    int upper;
    int lower;
};
// The 16 sounds times the 8 flavours cover the 128 slots exactly. With fewer sounds, slot / size
// in FillPatch would run past the end of kPatchFlavours.
constexpr std::array<PatchSound, 16> kPatchSounds{{
    {"Piano", 0, 32},
    {"E.Piano", 4, 70},
    {"Organ", 8, 12},
    {"Strings", 32, 24},
    {"Brass", 36, 44},
    {"Pad", 69, 66},
    {"Lead", 80, 48},
    {"Bass", 84, 88},
    {"Bells", 72, 118},
    {"Choir", 66, 67},
    {"Flute", 48, 52},
    {"Reeds", 56, 59},
    {"Guitar", 100, 102},
    {"Mallets", 96, 98},
    {"Sweep", 68, 77},
    {"Hits", 120, 115},
}};
constexpr int kKeyModeWhole = 0;
constexpr int kKeyModeDual = 1;
constexpr int kKeyModeSplit = 2;
constexpr int kKeyModeCount = 3;
constexpr int kReverbModes = 5; // the rooms, halls and plate

// A reference is two neighbouring bytes, the group and then the number.
void SetToneReference(std::span<std::uint8_t> patch, int offset, int group, int number) {
    patch[offset] = static_cast<std::uint8_t>(group);
    patch[offset + 1] = static_cast<std::uint8_t>(number);
}

// Bank B patches play a memory tone as their lower tone, so the memory tones
// are in use the way a player's own tones are.
void FillPatch(std::span<std::uint8_t> patch, int slot) {
    // Slot 37 is flavour 2 and sound 5, "Dark Pad", with key mode 37 % 3 = 1, dual. Its upper tone
    // 69 becomes group 1, number 5.
    const int flavour = slot / static_cast<int>(kPatchSounds.size());
    const PatchSound& sound = kPatchSounds[slot % kPatchSounds.size()];
    // As 16 is not a multiple of 3, the same sound gets another key mode in the next flavour:
    // slots 5, 21 and 37 are split, whole and dual.
    const int keyMode = slot % kKeyModeCount;

    patch[kPatchKeyMode] = static_cast<std::uint8_t>(keyMode);
    patch[kPatchSplitPoint] = 24; // C4
    SetToneReference(patch, kPatchUpperTone, sound.upper / kTonesPerGroup,
                     sound.upper % kTonesPerGroup);
    if (slot < kBankSlotCount) {
        SetToneReference(patch, kPatchLowerTone, sound.lower / kTonesPerGroup,
                         sound.lower % kTonesPerGroup);
    } else {
        // The bank's slots take the memory tones in order: slot 70 plays index 6, which is i07.
        SetToneReference(patch, kPatchLowerTone, kGroupI, slot - kBankSlotCount);
    }
    // The paired bytes hold the lower tone first and the upper one behind it.
    for (int side = 0; side < 2; ++side) {
        const bool lower = side == 0;
        patch[kPatchKeyShift + side] = lower && keyMode == kKeyModeSplit ? 12 : 24;
        // In dual mode the two tones are set 3 steps to either side of 50, so that they are
        // detuned against each other.
        patch[kPatchFineTune + side] = keyMode == kKeyModeDual ? (lower ? 47 : 53) : 50;
        patch[kPatchBenderRange + side] = 2;
        patch[kPatchAssignMode + side] = 2;
        patch[kPatchReverbSwitch + side] = 1;
    }
    // The mode changes with the flavour, so 16 patches in a row share one; flavours 5 to 7 start
    // again at 0.
    patch[kPatchReverbMode] = static_cast<std::uint8_t>(flavour % kReverbModes);
    patch[kPatchReverbTime] = 4;
    patch[kPatchReverbLevel] = 4;
    patch[kPatchBalance] = keyMode == kKeyModeWhole ? 100 : 50;
    patch[kPatchLevel] = 100;

    std::string name(kPatchFlavours[flavour]);
    name += ' ';
    name += sound.name;
    // Pads or cuts the name to exactly the field's length, because the copy below writes as many
    // bytes as the string has.
    name.resize(kPatchNameLength, ' ');
    std::copy(name.begin(), name.end(), patch.begin() + kPatchName);
}

void FillPatches(InstrumentMemory& memory) {
    // Without a patch memory the patch temporary area is left alone too, as its contents would
    // come from slot 0.
    if (!memory.Has(InstrumentArea::PatchMemory)) {
        return;
    }
    for (int slot = 0; slot < kMemorySlotCount; ++slot) {
        FillPatch(memory.PatchSlot(slot), slot);
    }
    // The temporary area starts as a copy of the first patch, so the slots have to be filled by
    // now.
    const auto first = memory.PatchSlot(0);
    std::copy(first.begin(), first.end(), memory.Bytes(InstrumentArea::PatchTemp).begin());
}

// The nine reserves add up to 32, so raising one means lowering another to keep that total.
constexpr std::array<std::uint8_t, kPartCount + 1> kPartialReserves{6, 4, 4, 4, 4, 2, 2, 0, 6};
constexpr std::array<std::uint8_t, kPartCount + 1> kReceiveChannels{0, 1, 2, 3, 4, 5, 6, 7, 9};
// One entry fewer than the tables above: the panpot copy covers the eight parts and leaves the
// byte behind them untouched.
constexpr std::array<std::uint8_t, kPartCount> kPanpots{7, 4, 10, 7, 3, 11, 5, 9};
constexpr std::uint8_t kPartVolume = 80;

// Rhythm keys from B1 up: the rhythm tone each plays and its panpot, laid
// out the way drum maps usually are (kicks and snares low, toms across).
struct RhythmKeySetup {
    int tone;
    int pan;
};
constexpr std::array<RhythmKeySetup, kRhythmKeyCount> kRhythmKeys{{
    {15, 7},  {14, 7},  {24, 6},  {18, 7},  {38, 8}, {19, 7}, {32, 3}, {0, 10}, // B1-F#2
    {29, 4},  {1, 10},  {31, 5},  {2, 10},  {28, 6}, {30, 8}, {4, 5},  {27, 9}, // G2-D3
    {7, 9},   {12, 4},  {10, 9},  {39, 9},  {13, 5}, {40, 8}, {5, 4},  {54, 6}, // D#3-A#3
    {8, 10},  {41, 9},  {42, 9},  {43, 5},  {44, 5}, {45, 5}, {46, 8}, {47, 8}, // B3-F#4
    {48, 4},  {49, 4},  {50, 10}, {51, 10}, {52, 4}, {53, 4}, {6, 5},  {9, 9},  // G4-D5
    {55, 10}, {58, 10}, {56, 9},  {57, 10}, {59, 7}, {11, 9}, {3, 10}, {16, 7}, // D#5-A#5
    {17, 7},  {20, 7},  {21, 7},  {22, 7},  {23, 7}, {25, 7}, {26, 7}, {33, 9}, // B5-F#6
    {34, 7},  {35, 4},  {36, 10}, {37, 3},  {60, 6}, {61, 8}, {62, 7}, {63, 7}, // G6-D7
}};
constexpr int kFirstBassDrum = 14;
constexpr int kLastBassDrum = 17;

// Bass drums play dry and a little louder; everything else goes to the reverb.
void FillRhythmSetup(InstrumentMemory& memory) {
    const auto setup = memory.Bytes(InstrumentArea::RhythmSetup);
    for (int k = 0; k < kRhythmKeyCount; ++k) {
        const RhythmKeySetup& key = kRhythmKeys[k];
        const bool bassDrum = key.tone >= kFirstBassDrum && key.tone <= kLastBassDrum;
        const auto bytes = setup.subspan(static_cast<std::size_t>(k) * kRhythmKeySize);
        bytes[kRhythmTone] = static_cast<std::uint8_t>(kTonesPerGroup + key.tone);
        bytes[kRhythmLevel] = bassDrum ? 100 : 90;
        bytes[kRhythmPanpot] = static_cast<std::uint8_t>(key.pan);
        bytes[kRhythmReverbSwitch] = bassDrum ? 0 : 1;
    }
}

void FillSystem(InstrumentMemory& memory) {
    std::span<std::uint8_t> system = memory.Bytes(InstrumentArea::System);
    system[kSystemMasterTune] = 64; // 440 Hz
    system[kSystemReverbMode] = 1;
    system[kSystemReverbTime] = 4;
    system[kSystemReverbLevel] = 4;
    std::copy(kPartialReserves.begin(), kPartialReserves.end(),
              system.begin() + kSystemPartialReserve);
    std::copy(kReceiveChannels.begin(), kReceiveChannels.end(),
              system.begin() + kSystemReceiveChannel);
    std::fill_n(system.begin() + kSystemVolume, kPartCount + 1, kPartVolume);
    std::copy(kPanpots.begin(), kPanpots.end(), system.begin() + kSystemPanpot);
}

// A band on the eight parts: piano, strings, bass, brass, flute, violin,
// guitar, pad.
constexpr std::array<int, kPartCount> kPartTimbreSlots{0, 32, 88, 36, 48, 24, 100, 64};

// Copies the slots' bytes, so a later change to a timbre slot does not reach the part.
void FillPartTimbres(InstrumentMemory& memory) {
    for (int part = 0; part < kPartCount; ++part) {
        const auto timbre = memory.TimbreSlot(kPartTimbreSlots[part]);
        std::copy(timbre.begin(), timbre.end(), memory.PartTimbre(part).begin());
    }
}

} // namespace

void FillFactoryContents(InstrumentMemory& memory) {
    FillSystem(memory);
    FillRhythmSetup(memory);
    FillTones(memory);
    FillTimbres(memory);
    FillPatches(memory);
    FillPartTimbres(memory);
}

} // namespace varnock
