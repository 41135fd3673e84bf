/*
 * Turns the byte runs of a history step into lines of text. DescribeStep passes each run to
 * DescribeRun, which names single tone parameters where it can and gathers the remaining bytes by
 * area and offset. StepName builds on DescribeStep and cuts the values off a lone line.
 */
#include "core/history/StepDescription.h"

#include "core/history/ImageMap.h"
#include "core/tone/ToneParameterTable.h"

namespace varnock {
namespace {

std::string AreaName(const ImageSegment& segment) {
    char slot[16];
    const std::string number = std::to_string(segment.index + 1);
    switch (segment.area) {
    case ImageArea::System:
        return "System area";
    case ImageArea::PatchTemp:
        return "Patch temporary area";
    case ImageArea::PartTimbre:
        return "Part " + number + " timbre";
    case ImageArea::ToneTemp:
        return "Tone temporary area " + number;
    case ImageArea::TimbreMemory:
        return std::string("Timbre memory ") + SlotLabel(segment.index, slot);
    case ImageArea::PatchMemoryToneRefs:
        return std::string("Patch memory ") + SlotLabel(segment.index, slot) + " tones";
    case ImageArea::PatchMemoryName:
        return std::string("Patch memory ") + SlotLabel(segment.index, slot) + " name";
    case ImageArea::ToneMemoryName:
        // Pads to two digits: index 4 gives i05, index 9 gives i10.
        return "Tone memory i" + std::string(segment.index < 9 ? "0" : "") + number + " name";
    }
    return "?";
}

// The tone parameter a byte of a tone temporary area holds, if any.
const ToneParameter* ParameterAt(const ImageSegment& segment, int offset, int& partial) {
    // The bytes before kToneCommonSize belong to the whole tone, so they have no partial and count
    // as unnamed; partial is then left as it was.
    if (segment.area != ImageArea::ToneTemp || offset < kToneCommonSize) {
        return nullptr;
    }
    partial = (offset - kToneCommonSize) / kPartialRecordSize;
    return ToneParameterAt(ToneParameterForOffset((offset - kToneCommonSize) % kPartialRecordSize));
}

std::string Values(int before, int after) {
    return std::to_string(before) + " \u2192 " + std::to_string(after);
}

void DescribeRun(const HistoryStep& step, const ImageRun& run, std::vector<std::string>& lines) {
    const ImageSegment& segment = ImageSegments()[run.segment];
    const int first = static_cast<int>(run.offset - segment.offset);
    // The step keeps a run's old bytes at run.data and its new bytes directly behind them, each
    // run.length long.
    const std::uint8_t* before = step.bytes.data() + run.data;
    const std::uint8_t* after = before + run.length;
    int plain = -1; // start of the bytes no parameter names
    // Writes one line for the pending unnamed bytes, from plain up to but not including end, and
    // does nothing if none are pending.
    auto flushPlain = [&](int end) {
        if (plain < 0) {
            return;
        }
        const std::string area = AreaName(segment);
        // One byte shows its values, several only their range: with first 10, plain 2 and end 5
        // the line ends in "bytes 12-14".
        lines.push_back(end - plain == 1 ? area + ", byte " + std::to_string(first + plain) + ": " +
                                               Values(before[plain], after[plain])
                                         : area + ", bytes " + std::to_string(first + plain) + "-" +
                                               std::to_string(first + end - 1));
        plain = -1;
    };
    for (int i = 0; i < run.length; ++i) {
        int partial = 0;
        const ToneParameter* parameter = ParameterAt(segment, first + i, partial);
        if (!parameter) {
            plain = plain < 0 ? i : plain;
            continue;
        }
        // Pending bytes go out before the parameter line, which keeps the lines in offset order.
        flushPlain(i);
        lines.push_back(std::string(parameter->name) + ", partial " + std::to_string(partial + 1) +
                        ": " + FormatParameter(*parameter, before[i]) + " \u2192 " +
                        FormatParameter(*parameter, after[i]));
    }
    // Unnamed bytes at the end of the run have no parameter after them to flush them.
    flushPlain(run.length);
}

} // namespace

std::vector<std::string> DescribeStep(const HistoryStep& step, std::size_t limit) {
    std::vector<std::string> lines;
    for (const ImageRun& run : step.runs) {
        DescribeRun(step, run, lines);
    }
    // The counting line takes one of the limit's places: 8 lines with limit 5 keep 4 and end in
    // "and 4 more changes". A limit of 0 cuts nothing, and is kept out of here because limit - 1
    // would wrap.
    if (lines.size() > limit && limit > 0) {
        const std::size_t left = lines.size() - (limit - 1);
        lines.resize(limit - 1);
        lines.push_back("and " + std::to_string(left) + " more changes");
    }
    return lines;
}

std::string StepName(const HistoryStep& step) {
    // Two lines are enough to tell one change from several. A step without any lines gets the
    // fallback label as well.
    const std::vector<std::string> lines = DescribeStep(step, 2);
    if (lines.size() != 1) {
        return kUnnamedStepLabel;
    }
    // A line for a byte range has no ": ", so find gives npos and substr keeps the whole line.
    return lines[0].substr(0, lines[0].find(": "));
}

} // namespace varnock
