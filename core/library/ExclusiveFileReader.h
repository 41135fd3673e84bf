#pragma once

#include "core/library/FileStatus.h"

namespace varnock {

class ByteSource;
class DisplayList;
class LibraryList;
struct LibraryState;

// Exclusive-message file layout: F0 41 dev 16 12 hi mid lo data... sum F7,
// back to back. Other exclusive messages may sit among them.
namespace ExclusiveFile {
constexpr int kHeaderSize = 8;
constexpr int kMaxBody = 384; // body bytes kept: data plus checksum
constexpr int kMaxDataLength = kMaxBody - 1;
} // namespace ExclusiveFile

// Classifies every D-10 data set from the source's position on into library,
// skipping other exclusive messages. NotThisFormat as soon as a message position holds
// anything but F0; what came before stays in the library. ReadError only when
// the source itself failed.
FileStatus ReadExclusiveFile(LibraryList& library, LibraryState& state, DisplayList* display,
                             ByteSource& file);

} // namespace varnock
