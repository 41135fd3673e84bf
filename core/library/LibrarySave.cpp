/*
 * Requests the selected blocks from the instrument one at a time and streams each answer through a
 * format writer into a sink that is committed only at the end. SaveLibraryFile owns the sink and
 * the outcome, WriteFile runs open, begin, blocks, finish and commit in that order, and the block
 * loop counts what was written and left out. Whatever the result, the outcome then decides which
 * closing box is shown, if any.
 */
#include "core/library/LibrarySave.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/library/AtomicFileSink.h"
#include "core/library/SaveData.h"
#include "core/midi/BusyCursor.h"
#include "core/midi/MidiLink.h"
#include "core/midi/Prompter.h"
#include "core/midi/RequestData.h"
#include "core/midi/SilenceCount.h"
#include "core/midi/SysExMessage.h"
#include "core/midi/TransferProgress.h"

namespace varnock {
namespace {

// The box at the end of a save: the error, the stop, or the blocks the file
// lacks.
void ShowSaveEnd(Prompter& prompter, const SaveOutcome& outcome, const std::string& path) {
    if (outcome.error == SaveError::Done && outcome.skipped == 0) {
        return;
    }
    // These two ends get the "nothing was written" box, so they must be sorted out before the
    // numbered error box below.
    if (outcome.error == SaveError::Stopped || outcome.error == SaveError::NoAnswer) {
        char text[320];
        std::snprintf(text, sizeof text, kSaveStoppedText,
                      std::filesystem::path(path).filename().c_str());
        prompter.Show({text, kProgramCaption, PromptIcon::Information, PromptButtons::Ok});
        return;
    }
    char text[64];
    if (outcome.error != SaveError::Done) {
        std::snprintf(text, sizeof text, kSaveErrorText, static_cast<int>(outcome.error));
    } else {
        // With 4 blocks written and 6 left out this reads "without 6 of 10 blocks".
        std::snprintf(text, sizeof text, kPartialSaveText, outcome.skipped,
                      outcome.written + outcome.skipped);
    }
    prompter.Show({text, kProgramCaption, PromptIcon::Exclamation, PromptButtons::Ok});
}

// Returns the final error while outcome carries the counts. Each early return leaves the sink
// uncommitted, and the caller then discards it.
SaveError WriteFile(const MidiLink& link, AtomicFileSink& sink, LibraryFileType type,
                    std::string_view comment, std::uint32_t saveSelection,
                    TransferProgress* progress, MissingBlocks missing, SaveOutcome& outcome) {
    if (!sink.Open()) {
        return SaveError::CannotCreate;
    }
    auto writer = MakeLibraryWriter(type, sink);
    if (!writer->Begin(comment.substr(0, kMaxSaveComment))) {
        return SaveError::WriteFailed;
    }
    outcome = SaveLibraryBlocks(link, saveSelection, *writer, progress, missing);
    if (outcome.error != SaveError::Done) {
        return outcome.error;
    }
    // The block loop reports Done even if every block was left out, so this case is caught here,
    // before an empty library can replace the old file.
    if (outcome.written == 0 && outcome.skipped > 0) {
        return SaveError::NothingReceived;
    }
    // The commit is reached only if the writer's ending was written; a failure of either counts as
    // a failed write.
    return writer->Finish() && sink.Commit() ? SaveError::Done : SaveError::WriteFailed;
}

std::string BlockText(int n, int total) {
    return "Saving block " + std::to_string(n) + " of " + std::to_string(total);
}

// Whether to save what was read once the instrument stopped answering.
bool SaveWhatWasRead(const MidiLink& link, MissingBlocks missing) {
    // Only Ask puts the question to the user; LeaveOut means yes and EndSave no.
    if (missing != MissingBlocks::Ask) {
        return missing == MissingBlocks::LeaveOut;
    }
    Prompt prompt{kStoppedAnsweringText, kProgramCaption, PromptIcon::Question,
                  PromptButtons::YesNo, PromptButton::No};
    prompt.buttonTexts = {kSaveWhatWasReadText, kKeepOldFileText};
    return link.prompter.Show(prompt) == PromptButton::Yes;
}

} // namespace

// Leaves finishing and committing to the caller, so it also serves a writer that has no file
// behind it. Blocks left out do not make it an error: a return of Done may come with skipped above
// zero.
SaveOutcome SaveLibraryBlocks(const MidiLink& link, std::uint32_t saveSelection,
                              LibraryWriter& writer, TransferProgress* progress,
                              MissingBlocks missing) {
    const std::vector<SaveBlock> blocks = SaveBlocks(saveSelection);
    const int total = static_cast<int>(blocks.size());
    SaveOutcome outcome;
    std::uint8_t answer[kInputBufferSize];
    SilenceCount silence;
    for (int i = 0; i < total; ++i) {
        // Asked before each request, so a stop falls between blocks. For the first of 10 blocks
        // the text says "block 1 of 10" while the done count is 0.
        if (progress != nullptr && !progress->Step(BlockText(i + 1, total), i, total)) {
            outcome.error = SaveError::Stopped;
            return outcome;
        }
        const SaveBlock& block = blocks[static_cast<std::size_t>(i)];
        const RequestStatus status =
            RequestData(link, block.address, block.size, answer,
                        silence.Unanswered() ? TimeoutBox::None : TimeoutBox::RetryCancel, true);
        if (status != RequestStatus::Done) {
            ++outcome.skipped;
            // Comes before the silence check, so with EndSave the first unanswered block ends the
            // save and no question is asked.
            if (missing == MissingBlocks::EndSave) {
                outcome.error = SaveError::BlockMissing;
                return outcome;
            }
            if (silence.Note(status)) {
                outcome.silent = true;
                if (!SaveWhatWasRead(link, missing)) {
                    outcome.error = SaveError::NoAnswer;
                    return outcome;
                }
                // Counts the blocks never requested as well: with 10 in all and 4 written, skipped
                // becomes 6 however many requests had failed by then.
                outcome.skipped = total - outcome.written;
                break;
            }
            continue;
        }
        // Successes are noted too, as only unanswered requests in a row count as silence.
        silence.Note(status);
        // The buffer holds the complete message, so the length is the data size plus the bytes
        // around the data.
        if (writer.WriteBlock(answer, block.size + SysExMessage::kDataOverhead) != kBlockWritten) {
            outcome.error = SaveError::WriteFailed;
            return outcome;
        }
        ++outcome.written;
    }
    if (progress != nullptr) {
        // Reports completion, also after a silent end. The result is ignored because no block is
        // left to stop.
        progress->Step({}, total, total);
    }
    return outcome;
}

SaveOutcome SaveLibraryFile(const MidiLink& link, const std::string& path, LibraryFileType type,
                            std::string_view comment, std::uint32_t saveSelection,
                            TransferProgress* progress, MissingBlocks missing) {
    BusyCursorScope cursor(link.busyCursor, CursorShape::Wait);
    AtomicFileSink sink(path);
    SaveOutcome outcome;
    // The block loop's outcome replaces this one as a whole inside the call; the returned error is
    // stored afterwards, so it is the one that stands.
    outcome.error = WriteFile(link, sink, type, comment, saveSelection, progress, missing, outcome);
    if (outcome.error != SaveError::Done) {
        // Taken before the discard, so that cleaning up cannot change the error reported.
        outcome.systemError = sink.Error();
        sink.Discard();
    }
    ShowSaveEnd(link.prompter, outcome, path);
    return outcome;
}

bool CheckSaveSelection(Prompter& prompter, std::uint32_t saveSelection, void* owner) {
    if (saveSelection != 0) {
        return true;
    }
    prompter.Show({kNothingSelectedText, kProgramCaption, PromptIcon::Exclamation,
                   PromptButtons::Ok, PromptButton::Ok, owner});
    return false;
}

} // namespace varnock
