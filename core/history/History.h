#pragma once

#include <cstdint>
#include <ctime>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/history/MemoryRecord.h"
#include "core/synth/SynthMemory.h"

namespace varnock {

class Clock;
struct MidiLink;

// Bytes of one image segment a step changed.
struct ImageRun {
    std::uint32_t offset; // into SynthMemory
    SynthAddress address;
    std::uint16_t segment; // index into ImageSegments()
    std::uint16_t length;
    std::uint32_t data; // old bytes at data, new bytes at data + length in the step's bytes
};

// One user gesture: the image bytes it changed, before and after.
struct HistoryStep {
    std::string label;
    std::string mergeKey;
    std::time_t time = 0;
    std::uint32_t tick = 0; // when it was last extended
    std::vector<ImageRun> runs;
    std::vector<std::uint8_t> bytes;
    // What it changed, a line a parameter (see DescribeChanges).
    std::vector<std::string> changes;
    // What a store or a load overwrote, as the instrument held it: undo and
    // redo send these instead of the image's partial mirror of them.
    std::vector<MemoryRecord> records;
    // Empty when the step can be undone and redone.
    std::string cannotUndo;
};

enum class HistoryStatus : int { Done = 0, Nothing = 1, TransferRunning = 2, CannotUndo = 3 };

constexpr std::uint32_t kMergeWindowMs = 1000;
constexpr std::size_t kHistoryStepLimit = 10000;
constexpr const char* kPendingChangesLabel = "Changes";
constexpr const char* kUnnamedStepLabel = "Edit";
constexpr const char* kSlotsWithoutBackup =
    "It overwrote memory slots whose old records were not kept.";

// The undo history of one SynthMemory. It keeps the image as last committed;
// Commit compares the image with it, so no control has to report its own
// changes. Undo and Redo change the image and send the changed bytes.
class History {
  public:
    History(SynthMemory& memory, Clock& clock);

    // Takes the image as it is now as the starting point and forgets every step.
    void Reset();
    // Records what changed since the last commit as one step. A non-empty
    // mergeKey equal to the last step's, within kMergeWindowMs of it, extends
    // that step. An empty label names the step after what it changed.
    // records holds what a store or load overwrote; without them a step
    // that changed a memory slot cannot be undone. False when nothing
    // changed.
    bool Commit(std::string_view label, std::string_view mergeKey = {},
                std::vector<MemoryRecord> records = {});

    // Makes change (an audition) without a step: what it changes in the
    // image becomes the committed image, so no later step takes it in.
    // Edits not yet committed become a step of their own first. The bytes
    // as they were before the first such change are kept until KeepAside
    // or DropAside.
    void Aside(const std::function<void()>& change);
    // Records what the changes made aside changed, with what was committed
    // since, as one step; false when nothing changed.
    bool KeepAside(std::string_view label);
    void DropAside();

    HistoryStatus Undo(const MidiLink& link);
    HistoryStatus Redo(const MidiLink& link);
    // Undoes or redoes until position steps are applied.
    HistoryStatus GoTo(const MidiLink& link, std::size_t position);

    // Undo and Redo are refused while the link is busy with a transfer.
    void SetTransferRunning(bool running) { transferRunning_ = running; }
    bool TransferRunning() const { return transferRunning_; }

    const std::deque<HistoryStep>& Steps() const { return steps_; }
    // Steps 0 to Position() - 1 are applied; the rest can be redone.
    std::size_t Position() const { return position_; }
    const HistoryStep* NextUndo() const;
    const HistoryStep* NextRedo() const;

  private:
    // The changes from before to the image.
    HistoryStep Diff(const SynthMemory& before, std::string_view label,
                     std::string_view mergeKey) const;
    bool Mergeable(std::string_view mergeKey) const;
    void Push(HistoryStep step);
    HistoryStatus Check(const HistoryStep* step) const;
    static void Write(std::uint8_t* image, const HistoryStep& step, bool toOld);
    void Apply(const HistoryStep& step, bool toOld, const MidiLink& link);

    SynthMemory& memory_;
    Clock& clock_;
    SynthMemory committed_;
    // Where asideMask_ is set, what committed_ held before a change aside.
    SynthMemory asideBefore_;
    std::vector<bool> asideMask_;
    std::deque<HistoryStep> steps_;
    std::size_t position_ = 0;
    bool transferRunning_ = false;
};

} // namespace varnock
