/*
 * Serves captured MIDI messages to a table view, with rows held as sequence numbers instead of
 * copies. A sequence number is firstKept_ plus the place in kept_, so it stays valid when older
 * messages leave the front. Append stores, trims to the cap, then filters what was not yet
 * considered; pausing skips only that last step. A new filter rebuilds the rows from the messages
 * already considered. Row changes are wrapped in Qt's begin and end calls, so the model belongs on
 * the view's thread.
 */
#include "gui/tools/MonitorModel.h"

#include <algorithm>

namespace varnock {

namespace {

constexpr int kBytesPerLine = 16;
constexpr std::uint8_t kExclusiveStart = 0xF0;
constexpr std::uint8_t kNoteOff = 0x80;
constexpr std::uint8_t kAfterNoteOn = 0xA0;

// count must not exceed bytes.size(), as the index is unchecked. Separators go before a byte,
// never after the last, so 17 bytes give a line of sixteen and a line of one.
QString Hex(const std::vector<std::uint8_t>& bytes, std::size_t count) {
    QString text;
    text.reserve(static_cast<qsizetype>(count) * 3);
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) {
            text += QLatin1Char(i % kBytesPerLine == 0 ? '\n' : ' ');
        }
        text += QStringLiteral("%1").arg(bytes[i], 2, 16, QLatin1Char('0')).toUpper();
    }
    return text;
}

// The first line of the folded bytes, and how many more there are.
QString FirstLine(const std::vector<std::uint8_t>& bytes) {
    const std::size_t shown = std::min<std::size_t>(bytes.size(), kBytesPerLine);
    QString text = Hex(bytes, shown);
    if (shown < bytes.size()) {
        text += QStringLiteral(" ... (%1 bytes)").arg(bytes.size());
    }
    return text;
}

} // namespace

QString DirectionName(MessageDirection direction) {
    switch (direction) {
    case MessageDirection::In:
        return QStringLiteral("In");
    case MessageDirection::Out:
        return QStringLiteral("Out");
    case MessageDirection::None:
        break;
    }
    return {};
}

QString FoldedHex(const std::vector<std::uint8_t>& bytes) {
    return Hex(bytes, bytes.size());
}

bool MonitorFilter::Accepts(const MonitorEntry& entry) const {
    // A message with direction None passes whatever in and out say.
    if ((entry.direction == MessageDirection::In && !in) ||
        (entry.direction == MessageDirection::Out && !out)) {
        return false;
    }
    // An empty message counts as status 0, so exclusiveOnly rejects it and hideNotes lets it
    // through.
    const std::uint8_t status = entry.bytes.empty() ? 0 : entry.bytes.front();
    if (exclusiveOnly && status != kExclusiveStart) {
        return false;
    }
    // The low four bits are the channel, so 0x80 to 0x9F is note off and note on for all sixteen:
    // 0x93 is hidden, 0xA0 is not.
    if (hideNotes && status >= kNoteOff && status < kAfterNoteOn) {
        return false;
    }
    if (text.isEmpty()) {
        return true;
    }
    // Line breaks become spaces so that a search such as "F7 F0" also matches across a fold.
    return entry.decoded.contains(text, Qt::CaseInsensitive) ||
           FoldedHex(entry.bytes)
               .replace(QLatin1Char('\n'), QLatin1Char(' '))
               .contains(text, Qt::CaseInsensitive);
}

MonitorModel::MonitorModel(std::size_t cap, QObject* parent)
    : QAbstractTableModel(parent), cap_(cap) {}

void MonitorModel::Append(std::vector<MonitorEntry> entries) {
    for (MonitorEntry& entry : entries) {
        kept_.push_back(std::move(entry));
    }
    DropBeyondCap();
    if (!paused_) {
        ShowArrived();
    }
}

void MonitorModel::DropBeyondCap() {
    if (kept_.size() <= cap_) {
        return;
    }
    const std::size_t excess = kept_.size() - cap_;
    kept_.erase(kept_.begin(), kept_.begin() + static_cast<std::ptrdiff_t>(excess));
    firstKept_ += excess;
    // While paused, the cap can drop messages that were never filtered. Without this step
    // ShowArrived would start at a number At can no longer find.
    considered_ = std::max(considered_, firstKept_);
    // shown_ is ascending, so one search finds the first row still kept: with firstKept_ 50 and
    // rows 10, 48, 52, rows 0 and 1 go. Qt wants the last row inclusive, hence the minus one.
    const auto stale = std::lower_bound(shown_.begin(), shown_.end(), firstKept_);
    if (stale != shown_.begin()) {
        beginRemoveRows({}, 0, static_cast<int>(stale - shown_.begin()) - 1);
        shown_.erase(shown_.begin(), stale);
        endRemoveRows();
    }
}

void MonitorModel::ShowArrived() {
    std::vector<std::uint64_t> arrived;
    const std::uint64_t end = firstKept_ + kept_.size();
    for (std::uint64_t sequence = considered_; sequence < end; ++sequence) {
        if (filter_.Accepts(At(sequence))) {
            arrived.push_back(sequence);
        }
    }
    // Moves on even when nothing passed, so rejected messages are tested again only by SetFilter.
    considered_ = end;
    if (arrived.empty()) {
        return;
    }
    const int first = rowCount();
    beginInsertRows({}, first, first + static_cast<int>(arrived.size()) - 1);
    shown_.insert(shown_.end(), arrived.begin(), arrived.end());
    endInsertRows();
}

void MonitorModel::SetFilter(const MonitorFilter& filter) {
    beginResetModel();
    filter_ = filter;
    shown_.clear();
    // Stops at considered_, so changing the filter while paused does not reveal what is being held
    // back.
    for (std::uint64_t sequence = firstKept_; sequence < considered_; ++sequence) {
        if (filter_.Accepts(At(sequence))) {
            shown_.push_back(sequence);
        }
    }
    endResetModel();
}

void MonitorModel::SetPaused(bool paused) {
    paused_ = paused;
    if (!paused_) {
        ShowArrived();
    }
}

void MonitorModel::Clear() {
    beginResetModel();
    // Numbering continues after a clear, and messages held back by a pause are discarded too.
    firstKept_ += kept_.size();
    considered_ = firstKept_;
    kept_.clear();
    shown_.clear();
    endResetModel();
}

int MonitorModel::rowCount(const QModelIndex& parent) const {
    // Table cells have no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : static_cast<int>(shown_.size());
}

int MonitorModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant MonitorModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole)) {
        return {};
    }
    const MonitorEntry& entry = Shown(index.row());
    switch (index.column()) {
    case kTime:
        return QString::number(entry.timeMs);
    case kDirection:
        return DirectionName(entry.direction);
    case kBytes:
        return role == Qt::ToolTipRole ? FoldedHex(entry.bytes) : FirstLine(entry.bytes);
    case kDecoded:
        return entry.decoded;
    default:
        return {};
    }
}

QVariant MonitorModel::headerData(int section, Qt::Orientation orientation, int role) const {
    static const char* const kTitles[kColumnCount] = {"Time (ms)", "Dir", "Bytes", "Message"};
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= kColumnCount) {
        return {};
    }
    return QString::fromLatin1(kTitles[section]);
}

} // namespace varnock
