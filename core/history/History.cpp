/*
 * Keeps undo and redo by comparing the whole memory image with a copy of it as last committed.
 * Commit turns the differences into a step of old and new bytes, merges it into the last step or
 * pushes it, and position_ parts the applied steps from those that can be redone. Undo and Redo
 * first commit pending edits, then let Apply write one side of a step into the image and send it
 * to the instrument. Changes made aside bypass the steps by moving the committed copy along, until
 * KeepAside turns them into one.
 */
#include "core/history/History.h"

#include <algorithm>
#include <cstring>

#include "core/history/ImageMap.h"
#include "core/history/StepDescription.h"
#include "core/history/ToneReload.h"
#include "core/midi/Clock.h"
#include "core/midi/RequestData.h"
#include "core/synth/MemoryMap.h"

namespace varnock {
namespace {

// Segment and run offsets count from this first byte, so SynthMemory has to remain plain data that
// can be compared and copied bytewise.
const std::uint8_t* Bytes(const SynthMemory& memory) {
    return reinterpret_cast<const std::uint8_t*>(&memory);
}
std::uint8_t* Bytes(SynthMemory& memory) {
    return reinterpret_cast<std::uint8_t*>(&memory);
}

void AddRun(HistoryStep& step, const ImageSegment& segment, std::uint16_t index, int first,
            int length, const std::uint8_t* before, const std::uint8_t* after) {
    const std::uint32_t offset = segment.offset + static_cast<std::uint32_t>(first);
    // The run is added before its bytes because data is the size of step.bytes at this moment.
    // With 10 bytes there already, a run of 3 gets data 10, its old bytes at 10 to 12 and its new
    // ones at 13 to 15.
    step.runs.push_back({offset, OffsetAddress(segment.address, static_cast<std::uint32_t>(first)),
                         index, static_cast<std::uint16_t>(length),
                         static_cast<std::uint32_t>(step.bytes.size())});
    step.bytes.insert(step.bytes.end(), before + offset, before + offset + length);
    step.bytes.insert(step.bytes.end(), after + offset, after + offset + length);
}

// The runs of differing bytes inside one segment.
void DiffSegment(HistoryStep& step, const ImageSegment& segment, std::uint16_t index,
                 const std::uint8_t* before, const std::uint8_t* after) {
    const std::uint8_t* a = before + segment.offset;
    const std::uint8_t* b = after + segment.offset;
    int i = 0;
    while (i < segment.length) {
        if (a[i] == b[i]) {
            ++i;
            continue;
        }
        // One equal byte ends a run. In a segment of 6 bytes that differs at 1, 2 and 4, this
        // gives a run of 2 at 1 and a run of 1 at 4.
        const int first = i;
        while (i < segment.length && a[i] != b[i]) {
            ++i;
        }
        AddRun(step, segment, index, first, i - first, before, after);
    }
}

// The linear address just past the record. The longer side counts, as before and after may differ
// in length when only the image's part of the new record is known.
std::uint32_t RecordEnd(const MemoryRecord& record) {
    return LinearAddress(record.address) +
           static_cast<std::uint32_t>(std::max(record.before.size(), record.after.size()));
}

// Whether the step's records hold every byte of the run; a run may span
// records that follow each other.
bool Recorded(const HistoryStep& step, const ImageRun& run) {
    std::uint32_t address = LinearAddress(run.address);
    const std::uint32_t end = address + run.length;
    while (address < end) {
        const auto holder =
            std::find_if(step.records.begin(), step.records.end(), [&](const MemoryRecord& r) {
                return address >= LinearAddress(r.address) && address < RecordEnd(r);
            });
        if (holder == step.records.end()) {
            return false;
        }
        // Jumps to the end of the record found and looks for the next from there. A run at linear
        // 100 of length 8, with records covering 96 to 103 and 104 to 111, goes from 100 to 104 to
        // 112 and is covered; without the second record the search at 104 fails.
        address = RecordEnd(*holder);
    }
    return true;
}

// Whether every slot the step changed has its whole record kept.
bool SlotsKept(const HistoryStep& step) {
    const std::span<const ImageSegment> segments = ImageSegments();
    return std::all_of(step.runs.begin(), step.runs.end(), [&](const ImageRun& run) {
        return !IsSlotMirror(segments[run.segment].area) || Recorded(step, run);
    });
}

const std::uint8_t* RunBytes(const HistoryStep& step, const ImageRun& run, bool toOld) {
    return step.bytes.data() + run.data + (toOld ? 0 : run.length);
}

} // namespace

History::History(SynthMemory& memory, Clock& clock)
    : memory_(memory), clock_(clock), committed_(memory), asideBefore_(memory) {}

void History::Reset() {
    committed_ = memory_;
    DropAside();
    steps_.clear();
    position_ = 0;
}

HistoryStep History::Diff(const SynthMemory& before, std::string_view label,
                          std::string_view mergeKey) const {
    HistoryStep step;
    step.label = std::string(label);
    step.mergeKey = std::string(mergeKey);
    step.time = std::time(nullptr);
    step.tick = clock_.Milliseconds();
    const std::span<const ImageSegment> segments = ImageSegments();
    const std::uint8_t* from = Bytes(before);
    const std::uint8_t* to = Bytes(memory_);
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const ImageSegment& segment = segments[i];
        if (std::memcmp(from + segment.offset, to + segment.offset, segment.length) == 0) {
            continue;
        }
        DiffSegment(step, segment, static_cast<std::uint16_t>(i), from, to);
        // Set for a start, as Diff knows no records. Commit clears it when the records cover the
        // changed slots; KeepAside passes none, so there it stays.
        if (IsSlotMirror(segment.area)) {
            step.cannotUndo = kSlotsWithoutBackup;
        }
    }
    step.changes = DescribeChanges(step.runs, before, memory_);
    return step;
}

bool History::Mergeable(std::string_view mergeKey) const {
    // With steps left to redo, the last one in steps_ is not the one the image stands on, so
    // nothing may be merged into it.
    if (mergeKey.empty() || position_ == 0 || position_ != steps_.size()) {
        return false;
    }
    const HistoryStep& last = steps_.back();
    return last.mergeKey == mergeKey &&
           !TickReached(clock_.Milliseconds(), last.tick + kMergeWindowMs);
}

bool History::Commit(std::string_view label, std::string_view mergeKey,
                     std::vector<MemoryRecord> records) {
    HistoryStep step = Diff(committed_, label, mergeKey);
    // Records alone are enough for a step: a store can change instrument bytes that the image does
    // not mirror.
    if (step.runs.empty() && records.empty()) {
        return false;
    }
    step.records = std::move(records);
    if (!step.records.empty() && SlotsKept(step)) {
        step.cannotUndo.clear();
    }
    if (step.records.empty() && Mergeable(mergeKey)) {
        // The last step's start against the image now, so a value moved and
        // moved back leaves no step.
        SynthMemory start = committed_;
        Write(Bytes(start), steps_.back(), true);
        HistoryStep merged = Diff(start, label, mergeKey);
        // The step keeps the time of its first edit but has the tick of this one from Diff, so
        // each merge restarts the window. Edits with the same key at 0, 800 and 1600 ms end up in
        // one step, although the last is more than 1000 ms after the first.
        merged.time = steps_.back().time;
        steps_.pop_back();
        --position_;
        committed_ = memory_;
        // A value committed from 64 to 65 and now back at 64 equals the one in start, so the step
        // just removed is not replaced. The result is still true because the image did change
        // since the last commit.
        if (merged.runs.empty()) {
            return true;
        }
        step = std::move(merged);
    }
    if (label.empty()) {
        step.label = StepName(step);
    }
    Push(std::move(step));
    return true;
}

void History::Push(HistoryStep step) {
    committed_ = memory_;
    // Drops the steps that could be redone. With 5 steps and position 3, a new step leaves 4 steps
    // and position 4.
    steps_.resize(position_);
    steps_.push_back(std::move(step));
    if (steps_.size() > kHistoryStepLimit) {
        steps_.pop_front();
    }
    position_ = steps_.size();
}

void History::Aside(const std::function<void()>& change) {
    // Pending edits have to be committed before change runs; otherwise the loop below would take
    // them for part of it and they would get no step.
    Commit(kPendingChangesLabel);
    change();
    // Fills with false after DropAside has emptied the mask, and leaves the flags alone when
    // earlier changes aside are still kept.
    asideMask_.resize(sizeof(SynthMemory));
    std::uint8_t* committed = Bytes(committed_);
    std::uint8_t* before = Bytes(asideBefore_);
    const std::uint8_t* now = Bytes(memory_);
    for (std::size_t i = 0; i < sizeof(SynthMemory); ++i) {
        if (committed[i] != now[i]) {
            // Only the first change aside saves the old byte. For a byte going from 5 to 7 to 9 in
            // two calls, asideBefore_ keeps 5 while committed_ follows to 9.
            if (!asideMask_[i]) {
                asideMask_[i] = true;
                before[i] = committed[i];
            }
            committed[i] = now[i];
        }
    }
}

bool History::KeepAside(std::string_view label) {
    Commit(kPendingChangesLabel);
    // Rebuilds the image as it was before the changes aside by putting the saved bytes back where
    // the mask is set. An empty mask leaves start as committed, so Diff finds nothing and the
    // result is false.
    SynthMemory start = committed_;
    std::uint8_t* bytes = Bytes(start);
    const std::uint8_t* before = Bytes(asideBefore_);
    for (std::size_t i = 0; i < asideMask_.size(); ++i) {
        if (asideMask_[i]) {
            bytes[i] = before[i];
        }
    }
    DropAside();
    HistoryStep step = Diff(start, label, {});
    if (step.runs.empty()) {
        return false;
    }
    Push(std::move(step));
    return true;
}

void History::DropAside() {
    // Emptying the mask is enough, as bytes of asideBefore_ count only where it is set.
    asideMask_.clear();
}

const HistoryStep* History::NextUndo() const {
    return position_ > 0 ? &steps_[position_ - 1] : nullptr;
}

const HistoryStep* History::NextRedo() const {
    return position_ < steps_.size() ? &steps_[position_] : nullptr;
}

HistoryStatus History::Check(const HistoryStep* step) const {
    if (!step) {
        return HistoryStatus::Nothing;
    }
    return step->cannotUndo.empty() ? HistoryStatus::Done : HistoryStatus::CannotUndo;
}

HistoryStatus History::Undo(const MidiLink& link) {
    if (transferRunning_) {
        return HistoryStatus::TransferRunning;
    }
    // An edit not yet committed becomes the newest step here, and so is the one this call undoes.
    Commit(kPendingChangesLabel);
    const HistoryStatus status = Check(NextUndo());
    // position_ moves only when the step can be undone, so a step marked cannotUndo also bars the
    // way to the older ones.
    if (status == HistoryStatus::Done) {
        --position_;
        Apply(steps_[position_], true, link);
    }
    return status;
}

HistoryStatus History::Redo(const MidiLink& link) {
    if (transferRunning_) {
        return HistoryStatus::TransferRunning;
    }
    if (Commit(kPendingChangesLabel)) {
        return HistoryStatus::Nothing; // the new step ended what could be redone
    }
    const HistoryStatus status = Check(NextRedo());
    if (status == HistoryStatus::Done) {
        Apply(steps_[position_], false, link);
        ++position_;
    }
    return status;
}

HistoryStatus History::GoTo(const MidiLink& link, std::size_t position) {
    HistoryStatus status = HistoryStatus::Done;
    // Compared anew each round because the first Undo may commit pending edits and raise
    // position_. From 4 to 2 with an edit pending, it takes three undos. A position beyond the
    // last step ends with Nothing from Redo.
    while (status == HistoryStatus::Done && position != position_) {
        status = position < position_ ? Undo(link) : Redo(link);
    }
    return status;
}

void History::Write(std::uint8_t* image, const HistoryStep& step, bool toOld) {
    for (const ImageRun& run : step.runs) {
        std::memcpy(image + run.offset, RunBytes(step, run, toOld), run.length);
    }
}

void History::Apply(const HistoryStep& step, bool toOld, const MidiLink& link) {
    Write(Bytes(memory_), step, toOld);
    // The committed copy has to follow, or the next Commit would record the undo itself as a new
    // edit.
    Write(Bytes(committed_), step, toOld);
    // Records overlap when a load wrote an area twice: undo goes back
    // through them last to first. Each one sends only what it changed.
    unsigned reloaded = 0;
    const auto send = [&](const MemoryRecord& record) {
        const std::vector<ByteRun> runs = RunsToWrite(record, toOld);
        SendRuns(link, record.address, (toOld ? record.before : record.after).data(), runs);
        // Bit n stands for tone temporary area n, gathered over all the records so that each area
        // goes out once, after the last of them.
        reloaded |= ReloadedToneTemps(record.address, runs);
    };
    if (toOld) {
        std::for_each(step.records.rbegin(), step.records.rend(), send);
    } else {
        std::for_each(step.records.begin(), step.records.end(), send);
    }
    // What the instrument loaded into a tone temporary area from its tone
    // memory is unknown here, so such an area goes out whole.
    for (int n = 0; n < kToneTempCount; ++n) {
        if (reloaded & (1u << n)) {
            SendData(link, ToneTempAddress(n, 0), memory_.toneTemps[n].data(), kToneRecordSize);
        }
    }
    // A run lies in one segment, so it fits one data set.
    const std::span<const ImageSegment> segments = ImageSegments();
    for (const ImageRun& run : step.runs) {
        const ImageSegment& segment = segments[run.segment];
        // If area 2 was reloaded, bit 4 is set and the area has just gone out whole from the
        // image, which already holds the target bytes, so its runs need no sending.
        const bool resent =
            segment.area == ImageArea::ToneTemp && (reloaded & (1u << segment.index));
        // Slot mirrors are left out as only a record can restore a whole slot, and recorded runs
        // because their record has already been sent.
        if (!IsSlotMirror(segment.area) && !Recorded(step, run) && !resent) {
            SendData(link, run.address, RunBytes(step, run, toOld), run.length);
        }
    }
}

} // namespace varnock
