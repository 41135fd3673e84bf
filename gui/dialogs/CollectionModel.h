#pragma once

#include <QAbstractTableModel>

#include <vector>

#include "core/collection/CollectionIndex.h"

namespace varnock {

// The records a search found, one row each, in the index's order.
class CollectionModel : public QAbstractTableModel {
  public:
    enum Column { kKind, kName, kPosition, kFile, kCopies, kColumns };

    using QAbstractTableModel::QAbstractTableModel;

    void SetRecords(std::vector<IndexedRecord> records);
    const IndexedRecord& Record(int row) const { return records_[static_cast<std::size_t>(row)]; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  private:
    std::vector<IndexedRecord> records_;
};

} // namespace varnock
