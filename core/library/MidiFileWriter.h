#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/library/LibraryWriter.h"

namespace varnock {

class ByteSink;

// The line the program signs its MIDI files with, as a text event after the
// data sets; under 128 characters so its length is one byte.
constexpr std::string_view kCreditText =
    "Saved by Varnock, editor and librarian for the D-10, from the Varnock developers";
static_assert(kCreditText.size() < 128);

// value below 2^28, 7 bits a byte, most significant group first.
bool WriteVarLen(ByteSink& file, std::uint32_t value);
// 00 FF type length text.
bool WriteMetaText(ByteSink& file, std::string_view text, std::uint8_t type);

// A format-0 file with one track: header, the comment as track name, one
// exclusive event per message, the credit text, end of track.
class MidiFileWriter : public LibraryWriter {
  public:
    explicit MidiFileWriter(ByteSink& sink) : sink_(sink) {}
    bool Begin(std::string_view comment) override;
    int WriteBlock(const std::uint8_t* message, int length) override;
    bool Finish() override;

    // Writes the end of track and fills in the track length.
    bool FinishTrack();

  private:
    ByteSink& sink_;
    std::uint64_t trackLengthAt_ = 0;
    std::vector<std::uint8_t> event_;
};

} // namespace varnock
