#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "core/library/FileStatus.h"

namespace varnock {

class ByteSource;

using MessageVisitor = std::function<void(std::span<const std::uint8_t>)>;

// Every message of an exclusive-message file or a Standard MIDI File, in file
// order, as it stands: broken exclusive messages and stray bytes included,
// channel events with their status restored. NotThisFormat when the file is
// neither; ReadError when a MIDI file ends inside a chunk.
FileStatus ReadFileMessages(ByteSource& file, const MessageVisitor& visit);

} // namespace varnock
