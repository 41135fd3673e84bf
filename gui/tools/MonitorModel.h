#pragma once

#include <QAbstractTableModel>
#include <QString>

#include <cstdint>
#include <deque>
#include <vector>

#include "core/monitor/MessageDecoder.h"

namespace varnock {

// One message as the monitor window keeps it.
struct MonitorEntry {
    std::uint32_t timeMs = 0; // since the window opened
    MessageDirection direction = MessageDirection::None;
    std::vector<std::uint8_t> bytes;
    QString decoded;
};

// Which messages the window shows.
struct MonitorFilter {
    bool in = true;
    bool out = true;
    bool exclusiveOnly = false;
    bool hideNotes = false;
    QString text; // in the decoded line or the bytes, any case

    bool Accepts(const MonitorEntry& entry) const;
};

// The messages the window has taken, the oldest dropped beyond a cap, and
// the rows the filter lets through. While paused the rows stand still; what
// arrives meanwhile is kept and shown on resuming.
class MonitorModel : public QAbstractTableModel {
  public:
    enum Column { kTime, kDirection, kBytes, kDecoded, kColumnCount };
    static constexpr std::size_t kDefaultCap = 100000;

    explicit MonitorModel(std::size_t cap = kDefaultCap, QObject* parent = nullptr);

    void Append(std::vector<MonitorEntry> entries);
    void SetFilter(const MonitorFilter& filter);
    void SetPaused(bool paused);
    void Clear();

    const MonitorEntry& Shown(int row) const { return At(shown_[static_cast<std::size_t>(row)]); }
    std::size_t Kept() const { return kept_.size(); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  private:
    const MonitorEntry& At(std::uint64_t sequence) const {
        return kept_[static_cast<std::size_t>(sequence - firstKept_)];
    }
    void DropBeyondCap();
    void ShowArrived();

    std::size_t cap_;
    std::deque<MonitorEntry> kept_;
    std::uint64_t firstKept_ = 0;  // the sequence number of kept_.front()
    std::uint64_t considered_ = 0; // messages before this one were filtered
    std::deque<std::uint64_t> shown_;
    MonitorFilter filter_;
    bool paused_ = false;
};

// "In", "Out" or nothing.
QString DirectionName(MessageDirection direction);
// The bytes in hex, sixteen to a line.
QString FoldedHex(const std::vector<std::uint8_t>& bytes);

} // namespace varnock
