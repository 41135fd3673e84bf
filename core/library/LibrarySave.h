#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/library/LibraryWriter.h"

namespace varnock {

class LibraryProgress;
class Prompter;
struct MidiLink;

constexpr const char* kNothingSelectedText = "Nothing selected!";
constexpr const char* kSaveErrorText = "Library Save Error (%d)";
constexpr int kMaxSaveComment = 128;

// Error numbers of a save, shown in the save error box.
constexpr int kSaveDone = 0;
constexpr int kSaveCannotCreate = -1;
constexpr int kSaveWriteFailed = 1;
// The instrument answered none of the requests: the old file stays.
constexpr int kSaveNothingReceived = 2;

struct SaveOutcome {
    int error = kSaveDone;
    int written = 0; // blocks the instrument answered and that were written
    int skipped = 0; // blocks left out after the user cancelled their request
};

// Asks the instrument for every block of the selection (Retry/Cancel on a
// time-out, raw answers) and hands each answer to writer. A cancelled block
// is left out; a failed write ends the save with kSaveWriteFailed.
SaveOutcome SaveLibraryBlocks(const MidiLink& link, std::uint32_t saveSelection,
                              LibraryWriter& writer, LibraryProgress* progress = nullptr);

// The whole save into the file at path, which is replaced only when the save
// succeeded, so a failed one keeps the old file. Shows the save error box
// through link.prompter on failure, with the wait cursor meanwhile.
SaveOutcome SaveLibraryFile(const MidiLink& link, const std::string& path, LibraryFileType type,
                            std::string_view comment, std::uint32_t saveSelection,
                            LibraryProgress* progress = nullptr);

// False, after the "Nothing selected!" box, when the selection is empty.
bool CheckSaveSelection(Prompter& prompter, std::uint32_t saveSelection, void* owner = nullptr);

} // namespace varnock
