/*
 * Fills and reads the table of tone names, one row for each tone of the four groups. InitToneNames
 * writes the preset and rhythm rows and zeroes the internal rows between them, which
 * SetInternalToneName then fills one at a time. ToneName reads a row up to its first zero byte, so
 * each writer here must leave a zero at the end of the row.
 */
#include "core/synth/ToneNames.h"

#include <algorithm>
#include <cstring>

namespace varnock {

namespace {

// Groups a and b in one list: "Fantasy", entry 64, is number 0 of group b. All 128 entries must be
// present, since a missing one would be a null pointer that SetPadded hands to strlen.
constexpr const char* kPresetNames[128] = {
    "AcouPiano1", "AcouPiano2", "AcouPiano3", "Honky-Tonk", "ElecPiano1", "ElecPiano2",
    "ElecPiano3", "ElecPiano4", "ElecOrgan1", "ElecOrgan2", "ElecOrgan3", "ElecOrgan4",
    "PipeOrgan1", "PipeOrgan2", "PipeOrgan3", "Accordion",  "Harpsi 1",   "Harpsi 2",
    "Harpsi 3",   "Clav 1",     "Clav 2",     "Clav 3",     "Celesta 1",  "Celesta 2",
    "Violin 1",   "Violin 2",   "Cello 1",    "Cello 2",    "Contrabass", "Pizzicato",
    "Harp 1",     "Harp 2",     "Strings 1",  "Strings 2",  "Strings 3",  "Strings 4",
    "Brass 1",    "Brass 2",    "Brass 3",    "Brass 4",    "Trumpet 1",  "Trumpet 2",
    "Trombone 1", "Trombone 2", "Horn",       "Fr Horn",    "Engl Horn",  "Tuba",
    "Flute 1",    "Flute 2",    "Piccolo",    "Recorder",   "Pan Pipes",  "Bottleblow",
    "Breathpipe", "Whistle",    "Sax 1",      "Sax 2",      "Sax 3",      "Clarinet 1",
    "Clarinet 2", "Oboe",       "Bassoon",    "Harmonica",  "Fantasy",    "Harmo Pan",
    "Chorale",    "Glasses",    "Soundtrack", "Atmosphere", "Warm Bell",  "Space Horn",
    "Echo Bell",  "Ice Rains",  "Oboe 2002",  "Echo Pan",   "Bell Swing", "Reso Synth",
    "Steam Pad",  "VibeString", "Syn Lead 1", "Syn Lead 2", "Syn Lead 3", "Syn Lead 4",
    "Syn Bass 1", "Syn Bass 2", "Syn Bass 3", "Syn Bass 4", "AcouBass 1", "AcouBass 2",
    "ElecBass 1", "ElecBass 2", "SlapBass 1", "SlapBass 2", "Fretless 1", "Fretless 2",
    "Vibe",       "Glock",      "Marimba",    "Xylophone",  "Guitar 1",   "Guitar 2",
    "Elec Gtr 1", "Elec Gtr 2", "Koto",       "Shamisen",   "Jamisen",    "Sho",
    "Shakuhachi", "WadaikoSet", "Sitar",      "Steel Drum", "Tech Snare", "Elec Tom",
    "Revrse Cym", "Ethno Hit",  "Timpani",    "Triangle",   "Wind Bell",  "Tube Bell",
    "Orche Hit",  "Bird Tweet", "OneNoteJam", "Telephone",  "Typewriter", "Insect",
    "Waterbells", "JungleTune",
};

// Indexed by the tone number within group r, so "OFF" is number 63.
constexpr const char* kRhythmNames[64] = {
    "ClsdHiHat1", "ClsdHiHat2", "OpenHiHat1", "OpenHiHat2", "Crash Cym",  "Short CC",
    "Mute CC",    "Ride Cym",   "Short RC",   "Mute RC",    "Cup",        "Mute Cup",
    "China Cym",  "Splash Cym", "BassDrum 1", "BassDrum 2", "BassDrum 3", "BassDrum 4",
    "SnareDrum1", "SnareDrum2", "SnareDrum3", "SnareDrum4", "SnareDrum5", "SnareDrum6",
    "Rim Shot",   "Brush 1",    "Brush 2",    "Hi TomTom1", "MidTomTom1", "LowTomTom1",
    "Hi TomTom2", "MidTomTom2", "LowTomTom2", "Hi TomTom3", "MidTomTom3", "LowTomTom3",
    "HiPitchTT1", "HiPitchTT2", "Hand Clap",  "Tambourine", "Cowbell",    "High Bongo",
    "Low Bongo",  "Mt HiConga", "Hi Conga",   "Lo Conga",   "Hi Timbale", "Lo Timbale",
    "Hi Agogo",   "Lo Agogo",   "Cabasa",     "Maracas",    "ShortWhisl", "Long Whisl",
    "Quijada",    "Claves",     "Castanets",  "Triangle",   "Wood Block", "Bell",
    "NativeDrm1", "NativeDrm2", "NativeDrm3", "OFF",
};

// Also the end of the internal rows, where ClearInternalToneNames stops.
constexpr int kRhythmFirst = kGroupR * kTonesPerGroup;

// "Koto" becomes four letters and six spaces; a name longer than 10 characters is cut to leave
// room for the terminator.
void SetPadded(ToneNameEntry& entry, const char* name) {
    entry.fill(' ');
    const std::size_t n = std::min<std::size_t>(std::strlen(name), kToneNameLength);
    std::memcpy(entry.data(), name, n);
    entry[kToneNameLength] = '\0';
}

} // namespace

void InitToneNames(ToneNameTable& table) {
    for (int i = 0; i < 128; ++i) {
        SetPadded(table[i], kPresetNames[i]);
    }
    ClearInternalToneNames(table);
    for (int i = 0; i < 64; ++i) {
        SetPadded(table[kRhythmFirst + i], kRhythmNames[i]);
    }
}

// A zeroed row reads back as an empty name, which tells it apart from a stored name of ten spaces.
void ClearInternalToneNames(ToneNameTable& table) {
    for (int i = kInternalToneNameFirst; i < kRhythmFirst; ++i) {
        table[i].fill('\0');
    }
}

// Ten bytes are copied whatever they hold, so name needs ten readable bytes but no terminator. A
// slot outside 0 to 63 is ignored; slot 64 would land on the first rhythm row.
void SetInternalToneName(ToneNameTable& table, int slot, const char* name) {
    if (slot < 0 || slot >= 64) {
        return;
    }
    ToneNameEntry& entry = table[kInternalToneNameFirst + slot];
    std::memcpy(entry.data(), name, kToneNameLength);
    entry[kToneNameLength] = '\0';
}

// The view points into the table, so it must not outlive it, and a later write to the row shows
// through it. Padding spaces are part of the result.
std::string_view ToneName(const ToneNameTable& table, int group, int number) {
    if (group < 0 || group > 3 || number < 0 || number >= 64) {
        return "?";
    }
    const ToneNameEntry& entry = table[group * 64 + number];
    return std::string_view(entry.data(), std::strlen(entry.data()));
}

std::string_view ToneGroupLetter(int group) {
    static constexpr std::string_view kLetters[] = {"a", "b", "i", "r"};
    return group >= 0 && group < 4 ? kLetters[group] : "?";
}

} // namespace varnock
