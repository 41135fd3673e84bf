#pragma once

#include <cstdint>
#include <optional>

#include "core/synth/SynthMode.h"
#include "core/synth/ToneRecord.h"

namespace varnock {

struct MidiLink;
struct SynthMemory;

// What choosing a line of a selection dialog does to the instrument and to
// the image. part is 0-7, side 0 (upper) or 1 (lower), tone 0-255.

// A program change on the part's channel; the instrument loads the slot itself.
void SendProgramChange(const MidiLink& link, int part, int program);
// Program change for timbre memory slot, and the part's tone reference set to it.
void ChooseTimbreSlot(const MidiLink& link, SynthMemory& memory, int part, int slot);
// The first 7 bytes of part from's timbre become part's, and are sent.
void CopyPartTimbre(const MidiLink& link, SynthMemory& memory, int part, int from);
// The patch's tone reference of side set and sent, and the tone fetched.
void AssignPatchTone(MidiLink& link, SynthMemory& memory, int side, int tone);
// The part's tone reference set and sent, and the tone fetched.
void AssignPartTone(MidiLink& link, SynthMemory& memory, int part, int tone);
// A whole tone record copied into tone temporary area n and sent.
void CopyToneTemp(const MidiLink& link, SynthMemory& memory, int n, const std::uint8_t* tone);
// A timbre record's first bytes copied into part's timbre and sent, and the
// tone it names fetched into the part's tone temporary area.
void CopyTimbreTemp(const MidiLink& link, SynthMemory& memory, int part,
                    const std::uint8_t* timbre);
// A whole patch record copied into the patch temporary area and sent, and
// the tones it names fetched into tone temporary areas 1 and 2.
void CopyPatchTemp(const MidiLink& link, SynthMemory& memory, const std::uint8_t* patch);
// Tone temporary area n read from the instrument; on Cancel of the time-out
// box it stays as it was.
void FetchToneTemp(const MidiLink& link, SynthMemory& memory, int n);
// Named tone (0-255, presets included, which no request reaches) as the
// instrument plays it: tone temporary area n's tone reference in mode set to
// it, the area read into tone, then reference and area sent back as the
// image holds them. An area with no reference in that mode goes through
// area 0 instead. False, tone untouched, when the request was cancelled.
bool FetchNamedTone(MidiLink& link, SynthMemory& memory, SynthMode mode, int n, int tone,
                    ToneRecord& out);
// Named tone (0-255) into out, wherever it lives: a tone memory slot by one
// request, a preset through FetchNamedTone in the instrument's mode, which
// is found the first time and kept in mode. False when cancelled.
bool FetchAnyNamedTone(MidiLink& link, SynthMemory& memory, std::optional<SynthMode>& mode, int n,
                       int tone, ToneRecord& out);

} // namespace varnock
