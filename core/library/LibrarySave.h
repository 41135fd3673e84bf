#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/library/LibraryWriter.h"

namespace varnock {

class Prompter;
class TransferProgress;
struct MidiLink;

constexpr const char* kNothingSelectedText = "Nothing selected!";
constexpr const char* kSaveErrorText = "Library Save Error (%d)";
constexpr int kMaxSaveComment = 128;

// Error numbers of a save, shown in the save error box.
enum class SaveError : int {
    Done = 0,
    CannotCreate = -1,
    WriteFailed = 1,
    NothingReceived = 2, // the instrument answered none of the requests: the old file stays
    BlockMissing = 3,    // a block got no answer and the save was not to go on without it
    Stopped = 4,         // the user stopped the save: the old file stays
    NoAnswer = 5,        // the instrument stopped answering and the user kept the old file
};

// The box after a save that left blocks out: the file lacks them.
constexpr const char* kPartialSaveText = "Library saved without %d of %d blocks (no answer)";
// The box after a save the user stopped, with the file's name.
constexpr const char* kSaveStoppedText = "Saving stopped. Nothing was written to %s.";

// The question once the instrument no longer answers, with its two
// choices: Yes saves what was read, No (the default) keeps the old file.
constexpr const char* kStoppedAnsweringText = "The instrument stopped answering.";
constexpr const char* kSaveWhatWasReadText = "Save what was read";
constexpr const char* kKeepOldFileText = "Stop and keep the old file";

// What a save does with a block whose request was cancelled: the dialog
// leaves it out and saves the rest, but asks once the instrument seems
// gone; a script must not take a partial file for a whole one unless it
// asked for that (LeaveOut), and then saves what was read once the
// instrument seems gone.
enum class MissingBlocks { Ask, LeaveOut, EndSave };

struct SaveOutcome {
    SaveError error = SaveError::Done;
    int written = 0;     // blocks the instrument answered and that were written
    int skipped = 0;     // blocks left out after the user cancelled their request
    bool silent = false; // the instrument stopped answering: the rest was not asked for
    int systemError = 0; // errno of the file operation that failed, 0 when none
};

// Asks the instrument for every block of the selection (Retry/Cancel on a
// time-out, raw answers) and hands each answer to writer. A cancelled block
// is left out, or ends the save with SaveError::BlockMissing; a failed write ends
// the save with SaveError::WriteFailed; progress stopping it, with SaveError::Stopped.
// Right after a block without answer the next asks no box of its own; after
// kSilentRequests in a row the rest is not asked for: the save ends with
// SaveError::NoAnswer, or, when the user chose (Ask) or allowed (LeaveOut) it,
// goes on with what was read.
SaveOutcome SaveLibraryBlocks(const MidiLink& link, std::uint32_t saveSelection,
                              LibraryWriter& writer, TransferProgress* progress = nullptr,
                              MissingBlocks missing = MissingBlocks::Ask);

// The whole save into the file at path, which is replaced only when the save
// succeeded, so a failed one keeps the old file. Shows through link.prompter
// the save error box on failure, the stopped box when progress stopped it,
// or the partial-save box when blocks were left out, with the wait cursor
// meanwhile.
SaveOutcome SaveLibraryFile(const MidiLink& link, const std::string& path, LibraryFileType type,
                            std::string_view comment, std::uint32_t saveSelection,
                            TransferProgress* progress = nullptr,
                            MissingBlocks missing = MissingBlocks::Ask);

// False, after the "Nothing selected!" box, when the selection is empty.
bool CheckSaveSelection(Prompter& prompter, std::uint32_t saveSelection, void* owner = nullptr);

} // namespace varnock
