#include "core/library/LibrarySave.h"

#include <cstdio>
#include <vector>

#include "core/library/AtomicFileSink.h"
#include "core/library/LibraryProgress.h"
#include "core/library/SaveData.h"
#include "core/midi/BusyCursor.h"
#include "core/midi/MidiLink.h"
#include "core/midi/Prompter.h"
#include "core/midi/RequestData.h"
#include "core/midi/SysExMessage.h"

namespace varnock {
namespace {

void ShowSaveError(Prompter& prompter, int error) {
    char text[48];
    std::snprintf(text, sizeof text, kSaveErrorText, error);
    prompter.Show({text, kProgramCaption, PromptIcon::Exclamation, PromptButtons::Ok});
}

int WriteFile(const MidiLink& link, AtomicFileSink& sink, LibraryFileType type,
              std::string_view comment, std::uint32_t saveSelection, LibraryProgress* progress,
              SaveOutcome& outcome) {
    if (!sink.Open()) {
        return kSaveCannotCreate;
    }
    auto writer = MakeLibraryWriter(type, sink);
    if (!writer->Begin(comment.substr(0, kMaxSaveComment))) {
        return kSaveWriteFailed;
    }
    outcome = SaveLibraryBlocks(link, saveSelection, *writer, progress);
    if (outcome.error != kSaveDone) {
        return outcome.error;
    }
    if (outcome.written == 0 && outcome.skipped > 0) {
        return kSaveNothingReceived;
    }
    return writer->Finish() && sink.Commit() ? kSaveDone : kSaveWriteFailed;
}

} // namespace

SaveOutcome SaveLibraryBlocks(const MidiLink& link, std::uint32_t saveSelection,
                              LibraryWriter& writer, LibraryProgress* progress) {
    const std::vector<SaveBlock> blocks = SaveBlocks(saveSelection);
    const int total = static_cast<int>(blocks.size());
    SaveOutcome outcome;
    std::uint8_t answer[kInputBufferSize];
    for (int i = 0; i < total; ++i) {
        if (progress != nullptr) {
            progress->Progress(i, total);
        }
        const SaveBlock& block = blocks[static_cast<std::size_t>(i)];
        if (RequestData(link, block.address, block.size, answer, TimeoutBox::RetryCancel, true) !=
            RequestStatus::Done) {
            ++outcome.skipped;
            continue;
        }
        if (writer.WriteBlock(answer, block.size + SysExMessage::kDataOverhead) != kBlockWritten) {
            outcome.error = kSaveWriteFailed;
            return outcome;
        }
        ++outcome.written;
    }
    if (progress != nullptr) {
        progress->Progress(total, total);
    }
    return outcome;
}

SaveOutcome SaveLibraryFile(const MidiLink& link, const std::string& path, LibraryFileType type,
                            std::string_view comment, std::uint32_t saveSelection,
                            LibraryProgress* progress) {
    BusyCursorScope cursor(link.busyCursor, CursorShape::Wait);
    AtomicFileSink sink(path);
    SaveOutcome outcome;
    outcome.error = WriteFile(link, sink, type, comment, saveSelection, progress, outcome);
    if (outcome.error != kSaveDone) {
        sink.Discard();
        ShowSaveError(link.prompter, outcome.error);
    }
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
