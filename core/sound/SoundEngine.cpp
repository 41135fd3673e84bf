/*
 * Turns queued MIDI messages and the current sound image into stereo audio. Receive stores
 * messages, and Render takes them all at its start, then works in short control blocks: it
 * launches waiting notes, refreshes the layers' controls from image and channel state, lets the
 * voices add to a private mix, and finishes with reverb and limiter. A note passes from NoteOn
 * through StartNote and MakeRoom to Launch, or waits in pending_ while a voice fades. Slots,
 * pending notes and channel state are shared by all these steps, and the image is handed in anew
 * on each call.
 */
#include "core/sound/SoundEngine.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "core/sound/SoundCurves.h"
#include "core/sound/StandInWaves.h"

namespace varnock {

namespace {

// Compared with a status byte whose low four bits, the channel, are masked off.
constexpr int kNoteOff = 0x80;
constexpr int kNoteOn = 0x90;
constexpr int kControlChange = 0xB0;
constexpr int kPitchBend = 0xE0;

// The sides double as layer numbers in Performance mode and as offsets to the per-side bytes of
// the patch.
constexpr int kLowerSide = 0;
constexpr int kUpperSide = 1;
constexpr int kKeyModeDual = 1;
constexpr int kKeyModeSplit = 2;
constexpr int kSplitLowestKey = 36; // split point stored 0 is C2
// Assign mode 0 is mono too: there a new note replaces the held one, while mode 1 refuses the new
// note.
constexpr int kAssignMonoFirst = 1;
constexpr int kAssignPolyLast = 2;
constexpr int kAssignPolyFirst = 3;
// A rhythm key plays its tone at C4 whatever the key: the tone's own pitch
// settings tune it.
constexpr int kRhythmSoundingKey = 60;
// Message channels run from 0 to 15, so a layer with this value never matches one.
constexpr int kNoChannel = -1;

constexpr int kControllerModWheel = 1;
constexpr int kControllerVolume = 7;
constexpr int kControllerHold = 64;
constexpr int kControllerSoundOff = 120;
constexpr int kControllerReset = 121;
constexpr int kControllerNotesOff = 123;

bool IsMono(int assignMode) {
    return assignMode <= kAssignMonoFirst;
}

// A set bit counts as a sounding partial, so low bits 0101 give 2 and 0000 means the tone makes no
// sound.
int Partials(const ToneRecord& tone) {
    return std::popcount(static_cast<unsigned>(tone[kTonePartialMute] & 0x0F));
}

// Equal power: the middle position keeps the gain on both sides.
void SetPan(PartControl& control, double gain, int pan) {
    // Pan 7 gives 45 degrees, where cosine and sine are 0.707 and the root of two brings both
    // sides back to the plain gain. Pan 0 gives left 1.41 times the gain and right nothing.
    const double angle = PanAngle(pan);
    control.gainLeft = gain * std::cos(angle) * std::sqrt(2.0);
    control.gainRight = gain * std::sin(angle) * std::sqrt(2.0);
}

} // namespace

// A rate that is not finite or is below 8000 becomes 48000. The reverb and limiter are built from
// the corrected member, not the argument, so sampleRate_ has to be declared before them.
SoundEngine::SoundEngine(double sampleRate)
    : sampleRate_(std::isfinite(sampleRate) && sampleRate >= 8000.0 ? sampleRate : 48000.0),
      reverb_(sampleRate_), limiter_(sampleRate_) {
    // Built here, not on the audio thread that renders the first note.
    StandInWaves::Shared();
    Curves();
}

// Takes channel messages only: an empty message, one starting with a data byte, or a system
// message from 0xF0 up is dropped, and so is anything that arrives while the queue is full.
void SoundEngine::Receive(std::span<const std::uint8_t> message) {
    if (message.empty() || message[0] < 0x80 || message[0] >= 0xF0 ||
        eventCount_ >= kEventCapacity) {
        return;
    }
    // A missing data byte reads as 0, so a note-on cut short before its velocity later acts as a
    // note-off.
    const auto data = [&](std::size_t i) {
        return static_cast<std::uint8_t>(i < message.size() ? message[i] & 0x7F : 0);
    };
    events_[eventCount_++] = {message[0], data(1), data(2)};
}

// Counts fading voices as well, since they still sound. PartialsTaken leaves them out, so the two
// can differ.
int SoundEngine::PartialsPlaying() const {
    int count = 0;
    for (const Slot& slot : slots_) {
        count += slot.voice.Active() ? slot.voice.Partials() : 0;
    }
    return count;
}

// The rhythm layer is not included; SetLayers handles it apart.
int SoundEngine::LayerCount(const SoundImage& image) const {
    return image.mode == SynthMode::Performance ? 2 : kPartCount;
}

// Returns one number across both tone stores: values below kToneTempCount index the image's tones,
// the rest its rhythm tones. A result of -1 means the key has nothing to play. Outside Performance
// a part plays the tone of its own number.
int SoundEngine::NoteTone(const SoundImage& image, int layer, int key) const {
    if (layer == kRhythmLayer) {
        const auto setup = image.RhythmKey(key);
        if (setup.empty() || setup[kRhythmTone] >= kRhythmToneOff) {
            return -1;
        }
        return kToneTempCount + setup[kRhythmTone];
    }
    if (image.mode == SynthMode::Performance) {
        return layer == kLowerSide ? kLowerToneTemp : kUpperToneTemp;
    }
    return layer;
}

// Undoes the numbering of NoteTone. The caller must have ruled out -1 first, as StartNote does.
const ToneRecord& SoundEngine::ToneOf(const SoundImage& image, int tone) {
    return tone < kToneTempCount ? image.tones[tone] : image.rhythmTones[tone - kToneTempCount];
}

// In Performance both sides listen on the first receive channel. A stored channel of kChannels or
// more turns the layer off.
int SoundEngine::LayerChannel(const SoundImage& image, int layer) const {
    const int part = image.mode == SynthMode::Performance && layer != kRhythmLayer ? 0 : layer;
    const int channel = image.system[kSystemReceiveChannel + part];
    return channel < kChannels ? channel : kNoChannel;
}

int SoundEngine::LayerLimit(const SoundImage& image, int layer) const {
    if (image.mode == SynthMode::Performance) {
        return kPartialLimit;
    }
    return std::min<int>(image.system[kSystemPartialReserve + layer], kPartialLimit);
}

// Drums use poly-last: hitting the same key again releases the earlier hit, and different keys
// sound together.
int SoundEngine::LayerAssignMode(const SoundImage& image, int layer) const {
    if (layer == kRhythmLayer) {
        return kAssignPolyLast;
    }
    const int mode = image.mode == SynthMode::Performance ? image.patch[kPatchAssignMode + layer]
                                                          : image.Timbre(layer)[kTimbreAssignMode];
    return std::clamp(mode, 0, 3);
}

// In Performance all layers, rhythm included, draw on one pool; otherwise each layer counts
// against its own reserve.
bool SoundEngine::SharesReserve(const SoundImage& image, int layer, int other) const {
    return image.mode == SynthMode::Performance || layer == other;
}

// Fading voices are left out because their partials are already given up. Waiting notes are
// counted because they were granted room before they could start.
int SoundEngine::PartialsIn(const SoundImage& image, int layer) const {
    int count = 0;
    for (const Slot& slot : slots_) {
        if (slot.voice.Active() && !slot.voice.Fading() &&
            SharesReserve(image, layer, slot.layer)) {
            count += slot.voice.Partials();
        }
    }
    for (int i = 0; i < pendingCount_; ++i) {
        count += SharesReserve(image, layer, pending_[i].layer) ? pending_[i].partials : 0;
    }
    return count;
}

int SoundEngine::PartialsTaken() const {
    int count = 0;
    for (const Slot& slot : slots_) {
        count += slot.voice.Active() && !slot.voice.Fading() ? slot.voice.Partials() : 0;
    }
    for (int i = 0; i < pendingCount_; ++i) {
        count += pending_[i].partials;
    }
    return count;
}

// While this is true new notes have to wait, as the fading voices still use partials that
// PartialsTaken no longer counts.
bool SoundEngine::AnyFading() const {
    return std::any_of(slots_.begin(), slots_.end(),
                       [](const Slot& slot) { return slot.voice.Active() && slot.voice.Fading(); });
}

// Waiting notes go too: their layer and tone numbers were worked out for the mode being left.
void SoundEngine::FadeAll() {
    for (Slot& slot : slots_) {
        if (slot.voice.Active()) {
            slot.voice.Fade();
        }
    }
    pendingCount_ = 0;
}

// Takes partials from the oldest notes, released ones first, until the new
// note fits its reserve and the instrument's limit.
bool SoundEngine::MakeRoom(const SoundImage& image, int layer, int need, bool mayTake) {
    // How far the new note would exceed each limit. With a reserve of 8, 6 partials in use and 4
    // needed, overGroup is 2, so at least 2 must be freed within that reserve.
    int overGroup = PartialsIn(image, layer) + need - LayerLimit(image, layer);
    int overAll = PartialsTaken() + need - kPartialLimit;
    if (overGroup <= 0 && overAll <= 0) {
        return true;
    }
    if (!mayTake) {
        return false;
    }
    while (overGroup > 0 || overAll > 0) {
        Slot* victim = nullptr;
        // While the reserve is exceeded, only voices that share it may be taken, as others would
        // not help. Once it fits, a voice of any layer can go to satisfy the overall limit.
        for (Slot& slot : slots_) {
            if (!slot.voice.Active() || slot.voice.Fading() ||
                (overGroup > 0 && !SharesReserve(image, layer, slot.layer))) {
                continue;
            }
            // A released voice beats a held one; between equals the lower age wins, which is the
            // note launched earlier.
            const bool better =
                victim == nullptr || slot.voice.Released() > victim->voice.Released() ||
                (slot.voice.Released() == victim->voice.Released() && slot.age < victim->age);
            victim = better ? &slot : victim;
        }
        // Waiting notes count in both sums but hold no slot, so the search can run out of voices
        // before the note fits.
        if (victim == nullptr) {
            return false;
        }
        // Fading also takes the voice out of the next search, so each pass finds a new victim and
        // the loop ends.
        victim->voice.Fade();
        if (SharesReserve(image, layer, victim->layer)) {
            overGroup -= victim->voice.Partials();
        }
        overAll -= victim->voice.Partials();
    }
    return true;
}

void SoundEngine::Launch(const SoundImage& image, const Pending& note) {
    const ToneRecord& tone = ToneOf(image, note.tone);
    // Counted again because the tone may have been edited while the note waited, and its stored
    // partial count may no longer hold.
    if (Partials(tone) == 0 || PartialsTaken() + Partials(tone) > kPartialLimit) {
        return;
    }
    for (Slot& slot : slots_) {
        if (slot.voice.Active()) {
            continue;
        }
        // The slot keeps the real key even when a drum sounds at the fixed one: NoteOff and
        // RhythmControl look it up by that key.
        slot.voice.Start(tone, note.layer == kRhythmLayer ? kRhythmSoundingKey : note.key,
                         note.velocity, sampleRate_);
        slot.layer = note.layer;
        slot.channel = note.channel;
        slot.key = note.key;
        slot.tone = note.tone;
        slot.held = true;
        slot.sustained = false;
        slot.age = nextAge_++;
        return;
    }
}

void SoundEngine::StartNote(const SoundImage& image, int layer, int channel, int key,
                            int velocity) {
    const int toneIndex = NoteTone(image, layer, key);
    if (toneIndex < 0) {
        return;
    }
    const int need = Partials(ToneOf(image, toneIndex));
    // A tone needing more than the whole reserve could not fit even with every other note gone, so
    // it is refused before any voice is disturbed. A reserve of 0 silences the part.
    if (need == 0 || need > LayerLimit(image, layer)) {
        return;
    }
    const int assign = LayerAssignMode(image, layer);
    // Held means the key is still down. A note kept only by the pedal does not count, so it
    // neither blocks a mono-first layer nor is released here.
    const auto heldHere = [&](const Slot& slot) {
        return slot.voice.Active() && !slot.voice.Fading() && slot.layer == layer && slot.held;
    };
    if (assign == kAssignMonoFirst && std::any_of(slots_.begin(), slots_.end(), heldHere)) {
        return;
    }
    // Done before MakeRoom, so that the voices just released are the first choice if partials must
    // be taken.
    for (Slot& slot : slots_) {
        if (heldHere(slot) && (IsMono(assign) || slot.key == key)) {
            slot.held = false;
            slot.voice.Release();
        }
    }
    // Poly-first protects the notes already playing: the new one is dropped instead of taking
    // partials.
    if (!MakeRoom(image, layer, need, assign != kAssignPolyFirst)) {
        return;
    }
    const Pending note{layer, channel, key, velocity, toneIndex, need};
    // Notes wait while a taken one fades, so the limit holds at every frame.
    if (AnyFading()) {
        if (pendingCount_ < static_cast<int>(pending_.size())) {
            pending_[pendingCount_++] = note;
        }
        return;
    }
    Launch(image, note);
}

void SoundEngine::StartPending(const SoundImage& image) {
    if (pendingCount_ == 0 || AnyFading()) {
        return;
    }
    // The count is cleared before launching because Launch checks PartialsTaken, which adds
    // waiting notes. Left in place, each note would be counted against itself.
    const int count = pendingCount_;
    pendingCount_ = 0;
    for (int i = 0; i < count; ++i) {
        Launch(image, pending_[i]);
    }
}

void SoundEngine::NoteOn(const SoundImage& image, int channel, int key, int velocity) {
    // Rhythm is tested apart from the other layers, so a key on a shared channel can play a drum
    // and a tone together.
    if (LayerChannel(image, kRhythmLayer) == channel) {
        StartNote(image, kRhythmLayer, channel, key, velocity);
    }
    if (image.mode == SynthMode::Performance) {
        if (LayerChannel(image, kUpperSide) != channel) {
            return;
        }
        const int keyMode = image.patch[kPatchKeyMode];
        if (keyMode == kKeyModeDual) {
            StartNote(image, kLowerSide, channel, key, velocity);
            StartNote(image, kUpperSide, channel, key, velocity);
        } else if (keyMode == kKeyModeSplit) {
            // Stored 24 splits at key 60: key 59 plays the lower tone and key 60 the upper. Stored
            // values above 61 count as 61, which is key 97.
            const int split = std::min<int>(image.patch[kPatchSplitPoint], 61) + kSplitLowestKey;
            StartNote(image, key < split ? kLowerSide : kUpperSide, channel, key, velocity);
        } else {
            StartNote(image, kUpperSide, channel, key, velocity);
        }
        return;
    }
    // No early exit: parts set to the same channel all play the note.
    for (int part = 0; part < kPartCount; ++part) {
        if (LayerChannel(image, part) == channel) {
            StartNote(image, part, channel, key, velocity);
        }
    }
}

void SoundEngine::NoteOff(int channel, int key) {
    for (Slot& slot : slots_) {
        if (!slot.voice.Active() || !slot.held || slot.channel != channel || slot.key != key) {
            continue;
        }
        slot.held = false;
        // With the pedal down the voice is only marked, and Controller releases it when the pedal
        // comes up.
        if (channels_[channel].hold) {
            slot.sustained = true;
        } else {
            slot.voice.Release();
        }
    }
    // A note whose key comes up while it waits is removed; started later, it would have no
    // note-off left to end it.
    const auto end = std::remove_if(
        pending_.begin(), pending_.begin() + pendingCount_,
        [&](const Pending& note) { return note.channel == channel && note.key == key; });
    pendingCount_ = static_cast<int>(end - pending_.begin());
}

void SoundEngine::Controller(int channel, int number, int value) {
    Channel& state = channels_[channel];
    // Clears both flags so that a later note-off or pedal release does not act on the same voice
    // again.
    const auto releaseWhere = [&](auto which) {
        for (Slot& slot : slots_) {
            if (slot.voice.Active() && slot.channel == channel && which(slot)) {
                slot.held = false;
                slot.sustained = false;
                slot.voice.Release();
            }
        }
    };
    const auto sustained = [](const Slot& slot) { return slot.sustained; };
    switch (number) {
    case kControllerModWheel:
        state.modWheel = value / 127.0;
        break;
    case kControllerVolume:
        // Squared for a more even feel of loudness: 127 gives 1.0 and 64 about 0.25.
        state.volume = (value / 127.0) * (value / 127.0);
        break;
    case kControllerHold:
        state.hold = value >= 64;
        if (!state.hold) {
            releaseWhere(sustained);
        }
        break;
    case kControllerSoundOff:
        for (Slot& slot : slots_) {
            if (slot.voice.Active() && slot.channel == channel) {
                slot.voice.Fade();
            }
        }
        break;
    // Volume keeps its value. Clearing hold must be followed by releasing the sustained notes,
    // since no pedal-up message may come for them.
    case kControllerReset:
        state.bend = 0.0;
        state.modWheel = 0.0;
        state.hold = false;
        releaseWhere(sustained);
        break;
    case kControllerNotesOff:
        releaseWhere([](const Slot& slot) { return slot.held || slot.sustained; });
        break;
    default:
        break;
    }
}

void SoundEngine::Take(const SoundImage& image, const Event& event) {
    const int channel = event.status & 0x0F;
    switch (event.status & 0xF0) {
    case kNoteOn:
        // By MIDI convention a note-on with velocity 0 is a note-off.
        if (event.data2 > 0) {
            NoteOn(image, channel, event.data1, event.data2);
        } else {
            NoteOff(channel, event.data1);
        }
        break;
    case kNoteOff:
        NoteOff(channel, event.data1);
        break;
    case kControlChange:
        Controller(channel, event.data1, event.data2);
        break;
    case kPitchBend:
        // Joins two 7-bit halves, high half in data2: 64 and 0 make 8192, no bend; 0 and 0 give
        // -1, and 127 and 127 just under 1.
        channels_[channel].bend = ((event.data2 << 7 | event.data1) - 8192) / 8192.0;
        break;
    default:
        break;
    }
}

void SoundEngine::TakeEvents(const SoundImage& image) {
    for (int i = 0; i < eventCount_; ++i) {
        Take(image, events_[i]);
    }
    eventCount_ = 0;
}

// Runs for each control block, so edits to the image and controller moves also reach notes that
// are already sounding.
void SoundEngine::SetLayers(const SoundImage& image) {
    const double tuneHz = MasterTuneHz(image.system[kSystemMasterTune]);
    const bool performance = image.mode == SynthMode::Performance;
    for (int layer = 0; layer < LayerCount(image); ++layer) {
        const int channel = LayerChannel(image, layer);
        // A layer without a channel gets default controller state, which also avoids indexing
        // channels_ with -1.
        const Channel state = channel == kNoChannel ? Channel{} : channels_[channel];
        int keyShift = 0;
        int fineTune = 0;
        int benderRange = 0;
        bool reverb = false;
        double level = 0.0;
        int pan = kSoundCurves.panCentre;
        if (performance) {
            keyShift = image.patch[kPatchKeyShift + layer];
            fineTune = image.patch[kPatchFineTune + layer];
            benderRange = image.patch[kPatchBenderRange + layer];
            reverb = image.patch[kPatchReverbSwitch + layer] != 0;
            const double balance = ClampByte(image.patch[kPatchBalance], 100);
            const int keyMode = image.patch[kPatchKeyMode];
            const bool layered = keyMode == kKeyModeDual || keyMode == kKeyModeSplit;
            // At balance 50 both shares are 1. At 75 the lower gets 0.5 and the upper 1.5, capped
            // to 1 below, so balance only ever turns one side down.
            const double share = layer == kLowerSide ? (100.0 - balance) / 50.0 : balance / 50.0;
            level = LevelGain(image.patch[kPatchLevel]) * (layered ? std::min(1.0, share) : 1.0);
        } else {
            const auto timbre = image.Timbre(layer);
            keyShift = timbre[kTimbreKeyShift];
            fineTune = timbre[kTimbreFineTune];
            benderRange = timbre[kTimbreBenderRange];
            reverb = timbre[kTimbreReverbSwitch] != 0;
            level = LevelGain(image.system[kSystemVolume + layer]);
            pan = image.system[kSystemPanpot + layer];
        }
        PartControl& control = layers_[layer];
        control.tuneHz = tuneHz;
        // Stored 36 and 75 give 12 + 0.25 semitones up; 24 and 50 give none.
        control.shiftSemitones = ClampByte(keyShift, 48) - kSoundCurves.keyShiftCentre +
                                 (ClampByte(fineTune, 100) - kSoundCurves.fineCentre) / 100.0;
        control.bendSemitones = state.bend * ClampByte(benderRange, 24);
        control.modWheel = state.modWheel;
        SetPan(control, level * state.volume * kSoundCurves.masterGain, pan);
        control.reverbSend = reverb ? 1.0 : 0.0;
    }
    // The rhythm part has no key shift and takes no bender: drums keep their
    // pitch. Its level and pan come per key (RhythmControl).
    const int channel = LayerChannel(image, kRhythmLayer);
    const Channel state = channel == kNoChannel ? Channel{} : channels_[channel];
    PartControl& rhythm = layers_[kRhythmLayer];
    rhythm = PartControl{};
    rhythm.tuneHz = tuneHz;
    rhythm.modWheel = state.modWheel;
    // Kept outside the layer's control because each drum multiplies in its own level.
    rhythmGain_ = LevelGain(image.system[kSystemVolume + kRhythmPart]) * state.volume *
                  kSoundCurves.masterGain;
}

// Works on a copy, so one drum's pan, level and reverb send do not leak into the next.
PartControl SoundEngine::RhythmControl(const SoundImage& image, int key) const {
    PartControl control = layers_[kRhythmLayer];
    const auto setup = image.RhythmKey(key);
    SetPan(control, rhythmGain_ * LevelGain(setup[kRhythmLevel]), setup[kRhythmPanpot]);
    control.reverbSend = setup[kRhythmReverbSwitch] != 0 ? 1.0 : 0.0;
    return control;
}

void SoundEngine::Render(const SoundImage& image, float* left, float* right, int frames) {
    if (frames <= 0) {
        return;
    }
    // Has to come before TakeEvents, or the notes arriving with the mode change would be faded as
    // well.
    if (image.mode != mode_) {
        FadeAll();
        mode_ = image.mode;
    }
    const bool performance = image.mode == SynthMode::Performance;
    if (performance) {
        reverb_.Set(image.patch[kPatchReverbMode], image.patch[kPatchReverbTime],
                    image.patch[kPatchReverbLevel]);
    } else {
        reverb_.Set(image.system[kSystemReverbMode], image.system[kSystemReverbTime],
                    image.system[kSystemReverbLevel]);
    }
    // Queued events all act at the start of this call, wherever in the buffer they were meant to
    // fall.
    TakeEvents(image);
    for (int offset = 0; offset < frames; offset += kControlFrames) {
        const int n = std::min(kControlFrames, frames - offset);
        // Waiting notes start at a block boundary, before the controls are set, so a new voice
        // renders its first block with current values.
        StartPending(image);
        SetLayers(image);
        // The mix grows in a buffer of our own: the output may be an audio
        // port that others read, and it only ever gets limited samples.
        float* l = mixLeft_.data();
        float* r = mixRight_.data();
        std::fill_n(l, n, 0.0f);
        std::fill_n(r, n, 0.0f);
        std::fill_n(reverbIn_.begin(), n, 0.0f);
        for (Slot& slot : slots_) {
            if (!slot.voice.Active()) {
                continue;
            }
            const ToneRecord& tone = ToneOf(image, slot.tone);
            if (slot.layer == kRhythmLayer) {
                slot.voice.Render(tone, RhythmControl(image, slot.key), n, l, r, reverbIn_.data());
            } else {
                slot.voice.Render(tone, layers_[slot.layer], n, l, r, reverbIn_.data());
            }
        }
        // Runs after all voices have filled the send buffer. The limiter comes last so that it
        // also holds the reverb's share of the mix.
        reverb_.Process(reverbIn_.data(), l, r, n);
        limiter_.Process(l, r, n);
        std::copy_n(l, n, left + offset);
        std::copy_n(r, n, right + offset);
    }
}

} // namespace varnock
