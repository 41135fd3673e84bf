#pragma once

#include <cstdint>

#include <optional>

#include "core/synth/SynthAddress.h"
#include "core/synth/SynthMode.h"

namespace varnock {

struct MidiLink;
struct SynthMemory;
class TransferProgress;

// Areas ReadSynthMemory reads, listed in the order it reads them.
enum ReadFlags : unsigned {
    ReadSystem = 0x08,
    ReadTimbreTemp = 0x40,
    ReadTimbreMemory = 0x02,
    ReadPatchTemp = 0x20,
    ReadPatchMemory = 0x04,
    ReadToneNames = 0x01,
    ReadAllToneTemps = 0x10,
    ReadTwoToneTemps = 0x80,
};
constexpr unsigned kReadAll = 0xFF;
constexpr unsigned kAllTones = 0xFF;
constexpr unsigned kReadPerformance = ReadPatchTemp | ReadTwoToneTemps;   // 0xA0
constexpr unsigned kReadMultiTimbral = ReadTimbreTemp | ReadAllToneTemps; // 0x50

// How a read of the instrument's memory, a load or the mode test ended.
enum class TransferStatus : int { Done = 0, Cancelled = 2, Aborted = 3 };

constexpr const char* kWrongModeCaption = "WRONG SYNTHESIZER MODE";
constexpr const char* kWrongModeText = "Set Synth to %s Mode";
constexpr const char* kPerformanceName = "Performance";
constexpr const char* kMultiTimbralName = "Multi-Timbral";
constexpr const char* kReadStoppedText = "Reading stopped. Not read, still as before: %s";

// An instrument whose memory the program holds in its own hands (the
// built-in one): read there directly, not asked for over MIDI.
class DirectMemory {
  public:
    virtual ~DirectMemory() = default;
    // Copies size bytes at address into destination once everything sent to
    // the instrument so far has been taken; false, leaving destination
    // untouched, where the instrument would not answer such a request.
    virtual bool Read(SynthAddress address, int size, std::uint8_t* destination) = 0;
};

// Fills the chosen areas of memory from the instrument; bit n of toneMask
// chooses tone temporary area n + 1. TransferStatus::Done, TransferStatus::Aborted when
// the user aborted a time-out, or TransferStatus::Cancelled when progress stopped
// the read: the user is then told which areas were not read (or only partly)
// and keep their old bytes. Shows the logo cursor while it runs. With
// direct, the link's instrument is read there instead of through requests.
TransferStatus ReadSynthMemory(MidiLink& link, SynthMemory& memory, unsigned flags,
                               unsigned toneMask, TransferProgress* progress = nullptr,
                               DirectMemory* direct = nullptr);

// What the mode test found: status TransferStatus::Done when the instrument is in
// the mode asked for (perhaps after the user switched it), TransferStatus::Cancelled
// when the user declined to switch, TransferStatus::Aborted when a read was aborted
// or, not interactive, when the instrument is in the other mode; the mode the
// instrument is in, unless it did not answer.
struct ModeCheck {
    TransferStatus status;
    std::optional<SynthMode> mode;
    bool operator==(const ModeCheck&) const = default;
};

ModeCheck EnsureSynthMode(MidiLink& link, SynthMemory& memory, SynthMode mode, bool interactive);

} // namespace varnock
