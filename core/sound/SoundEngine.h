#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "core/sound/OutputLimiter.h"
#include "core/sound/Reverb.h"
#include "core/sound/SoundImage.h"
#include "core/sound/SoundVoice.h"

namespace varnock {

// The built-in instrument's sound: renders stereo blocks at any sample rate
// from a SoundImage and the channel messages it has taken. Parts, patch,
// system and tones are read afresh at every control step, so an edit is
// heard within one step; moved levels and cutoffs glide rather than jump.
// At most kPartialLimit partials sound at once; a note that needs more takes
// them from the oldest notes (released ones first), within its part's
// partial reserve in Multi-Timbral mode. Beside the parts or the patch, the
// rhythm part plays on its own channel: each key sounds the tone its setup
// names, at its own level and pan. Receive and Render allocate nothing and
// take no lock; both belong to one thread.
class SoundEngine {
  public:
    static constexpr int kPartialLimit = 32;

    explicit SoundEngine(double sampleRate);

    double SampleRate() const { return sampleRate_; }
    // One channel message (note, controller, bender); anything else is
    // ignored: exclusive data reaches the sound through the image. Taken at
    // the start of the next Render.
    void Receive(std::span<const std::uint8_t> message);
    // Writes frames frames to left and right, each within ±1.0.
    void Render(const SoundImage& image, float* left, float* right, int frames);

    // Partials of the notes sounding now.
    int PartialsPlaying() const;

  private:
    static constexpr int kVoiceCount = kPartialLimit;
    static constexpr int kEventCapacity = 1024;
    // Parts 1-8 (or the patch's two sides), then the rhythm part.
    static constexpr int kLayerCount = kPartCount + 1;
    static constexpr int kRhythmLayer = kPartCount;
    static constexpr int kChannels = 16;

    struct Event {
        std::uint8_t status;
        std::uint8_t data1;
        std::uint8_t data2;
    };
    struct Channel {
        double bend = 0.0; // -1..1
        double modWheel = 0.0;
        double volume = 1.0;
        bool hold = false;
    };
    // What plays a note: a part (Multi-Timbral), a side of the patch
    // (Performance: 0 lower, 1 upper) or the rhythm part, and the tone it
    // took when the note began (see ToneOf).
    struct Slot {
        SoundVoice voice;
        int layer = 0;
        int channel = 0;
        int key = 0;
        int tone = 0;
        bool held = false;
        bool sustained = false;
        std::uint64_t age = 0;
    };
    struct Pending {
        int layer;
        int channel;
        int key;
        int velocity;
        int tone;
        int partials;
    };

    void TakeEvents(const SoundImage& image);
    void Take(const SoundImage& image, const Event& event);
    void NoteOn(const SoundImage& image, int channel, int key, int velocity);
    void NoteOff(int channel, int key);
    void Controller(int channel, int number, int value);
    void StartNote(const SoundImage& image, int layer, int channel, int key, int velocity);
    bool MakeRoom(const SoundImage& image, int layer, int need, bool mayTake);
    void StartPending(const SoundImage& image);
    void Launch(const SoundImage& image, const Pending& note);
    void SetLayers(const SoundImage& image);
    void FadeAll();

    // The tone a note of the layer plays: a tone temporary area, or for the
    // rhythm part kToneTempCount plus the tone its key names; -1 for none.
    int NoteTone(const SoundImage& image, int layer, int key) const;
    static const ToneRecord& ToneOf(const SoundImage& image, int tone);
    PartControl RhythmControl(const SoundImage& image, int key) const;
    int LayerChannel(const SoundImage& image, int layer) const;
    int LayerLimit(const SoundImage& image, int layer) const;
    int LayerAssignMode(const SoundImage& image, int layer) const;
    int LayerCount(const SoundImage& image) const;
    // Partials held by notes of the group sharing the layer's reserve, and
    // by all notes; fading ones are already given up, pending ones counted.
    int PartialsIn(const SoundImage& image, int layer) const;
    int PartialsTaken() const;
    bool SharesReserve(const SoundImage& image, int layer, int other) const;
    bool AnyFading() const;

    double sampleRate_;
    std::array<Event, kEventCapacity> events_{};
    int eventCount_ = 0;
    std::array<Channel, kChannels> channels_{};
    std::array<Slot, kVoiceCount> slots_{};
    std::array<Pending, kVoiceCount> pending_{};
    int pendingCount_ = 0;
    std::array<PartControl, kLayerCount> layers_{};
    double rhythmGain_ = 0.0; // before each key's level and pan
    std::uint64_t nextAge_ = 0;
    SynthMode mode_ = SynthMode::MultiTimbral;
    Reverb reverb_;
    OutputLimiter limiter_;
    std::array<float, kControlFrames> reverbIn_{};
    std::array<float, kControlFrames> mixLeft_{};
    std::array<float, kControlFrames> mixRight_{};
};

} // namespace varnock
