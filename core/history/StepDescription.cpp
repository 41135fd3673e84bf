/*
 * Turns the bytes that differ between two memory images into lines of text, and shortens those
 * lines for lists, step names and status texts. Each run is walked byte by byte: a byte inside a
 * known parameter yields one line with the old and new value, while other bytes gather into
 * ranges. The three step functions work only on the finished strings, so they depend on the ": "
 * that separates a name from its values.
 */
#include "core/history/StepDescription.h"

#include <optional>

#include "core/history/ImageMap.h"
#include "core/synth/ToneRecord.h"
#include "core/tone/MemoryWords.h"

namespace varnock {
namespace {

constexpr const char* kArrow = " \u2192 ";

const std::uint8_t* Bytes(const SynthMemory& memory) {
    return reinterpret_cast<const std::uint8_t*>(&memory);
}

// The record a change lies in, where the parameter's name does not say it:
// none for the system area and the patch being played, the tone's name
// beside a tone temporary area.
std::string Where(const MemorySpot& spot, const ParameterField* field, const SynthMemory& after) {
    if (spot.area == MemoryArea::System || spot.area == MemoryArea::PatchTemp) {
        return {};
    }
    std::string where = RecordWords(spot.area, spot.record);
    if (spot.area == MemoryArea::ToneTemp && !(field && field->kind == FieldKind::Name)) {
        char name[kToneNameLength + 1];
        std::string text = ToneTempName(after, spot.record, name);
        // For a name of nothing but spaces, find_last_not_of gives npos, and adding 1 wraps it to
        // 0, so the whole text is erased and no name is added.
        text.erase(text.find_last_not_of(' ') + 1);
        where += text.empty() ? "" : ' ' + text;
    }
    if (field && field->partial >= 0) {
        where += ", partial " + std::to_string(field->partial + 1);
    }
    return where + ", ";
}

class ChangeWriter {
  public:
    ChangeWriter(const SynthMemory& before, const SynthMemory& after)
        : before_(Bytes(before)), after_(Bytes(after)), image_(after) {}

    // Pending plain bytes are flushed before going past a parameter and again at the end, so
    // ranges never span two runs. A parameter may reach beyond the run, which simply ends the
    // loop.
    void Describe(const ImageRun& run) {
        const ImageSegment& segment = ImageSegments()[run.segment];
        for (std::uint32_t i = 0; i < run.length;) {
            const MemorySpot spot = LocateByte(OffsetAddress(run.address, i));
            const std::uint32_t used = Field(segment, run.offset + i, spot);
            if (used == 0) {
                Plain(run.offset + i, spot);
                ++i;
            } else {
                FlushPlain();
                i += used;
            }
        }
        FlushPlain();
    }

    std::vector<std::string> lines;

  private:
    // The line of the parameter at image offset at, and how many bytes of
    // the run from at it covers; 0 when no parameter lies wholly in the segment.
    std::uint32_t Field(const ImageSegment& segment, std::uint32_t at, const MemorySpot& spot) {
        const std::optional<ParameterField> field = FieldAt(spot);
        if (!field) {
            return 0;
        }
        const std::uint32_t back = spot.offset - field->first;
        // The unsigned comparison comes first, so at - back cannot fall below the segment's start.
        // Together the tests keep both reads inside the segment.
        if (at - segment.offset < back ||
            at - back + field->length > segment.offset + segment.length) {
            return 0;
        }
        const std::uint32_t start = at - back;
        // Both values are worded with the tone names of the after image.
        const std::string old = FieldValue(*field, {before_ + start, field->length}, &Names());
        const std::string now = FieldValue(*field, {after_ + start, field->length}, &Names());
        lines.push_back(Where(spot, &*field, image_) + field->name + ": " + old + kArrow + now +
                        std::string(field->unit));
        // Counts from at, not from the parameter's start: if a 10-byte name first differs at its
        // third byte, 8 bytes are skipped and the name gets one line.
        return start + field->length - at;
    }

    const ToneNameTable& Names() const { return image_.toneNames; }

    void Plain(std::uint32_t at, const MemorySpot& spot) {
        if (plainCount_ > 0 && plainAt_ + plainCount_ == at && plainSpot_.area == spot.area &&
            plainSpot_.record == spot.record) {
            ++plainCount_;
            return;
        }
        FlushPlain();
        plainAt_ = at;
        plainSpot_ = spot;
        plainCount_ = 1;
    }

    // A lone byte shows its values; a longer range shows only offsets, so 3 bytes from offset 5
    // give "bytes 5-7".
    void FlushPlain() {
        if (plainCount_ == 0) {
            return;
        }
        std::string where = Where(plainSpot_, nullptr, image_);
        where = where.empty() ? RecordWords(plainSpot_.area, plainSpot_.record) + ", " : where;
        const std::string first = std::to_string(plainSpot_.offset);
        lines.push_back(plainCount_ == 1
                            ? where + "byte " + first + ": " + std::to_string(before_[plainAt_]) +
                                  kArrow + std::to_string(after_[plainAt_])
                            : where + "bytes " + first + "-" +
                                  std::to_string(plainSpot_.offset + plainCount_ - 1));
        plainCount_ = 0;
    }

    const std::uint8_t* before_;
    const std::uint8_t* after_;
    const SynthMemory& image_;
    std::uint32_t plainAt_ = 0;
    std::uint32_t plainCount_ = 0;
    // Meaningful only while plainCount_ is above 0.
    MemorySpot plainSpot_;
};

} // namespace

std::vector<std::string> DescribeChanges(const std::vector<ImageRun>& runs,
                                         const SynthMemory& before, const SynthMemory& after) {
    ChangeWriter writer(before, after);
    for (const ImageRun& run : runs) {
        writer.Describe(run);
    }
    // A member is not moved implicitly on return, so without std::move the lines would be copied.
    return std::move(writer.lines);
}

std::vector<std::string> DescribeStep(const HistoryStep& step, std::size_t limit) {
    std::vector<std::string> lines = step.changes;
    // A limit of 0 keeps every line. With 12 lines and a limit of 10, 9 stay and the last reads
    // "and 3 more changes".
    if (lines.size() > limit && limit > 0) {
        const std::size_t left = lines.size() - (limit - 1);
        lines.resize(limit - 1);
        lines.push_back("and " + std::to_string(left) + " more changes");
    }
    return lines;
}

std::string StepName(const HistoryStep& step) {
    if (step.changes.size() != 1) {
        return kUnnamedStepLabel;
    }
    // A byte range has no ": ", so find gives npos and the whole line becomes the name.
    return step.changes[0].substr(0, step.changes[0].find(": "));
}

std::string StepSummary(const HistoryStep& step) {
    if (step.changes.size() == 1 && step.changes[0].starts_with(step.label + ": ")) {
        return step.changes[0];
    }
    return step.label;
}

} // namespace varnock
