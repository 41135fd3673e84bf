#pragma once

#include <QAbstractTableModel>

#include <functional>
#include <string>
#include <vector>

#include "core/collection/CollectionIndex.h"

namespace varnock {

// The records a search found, one row each, in the index's order. The
// favourite box and the comment can be changed in place; the note function
// keeps them, and a change it refuses is not shown.
class CollectionModel : public QAbstractTableModel {
  public:
    enum Column { kKind, kName, kPosition, kFile, kCopies, kFavourite, kComment, kColumns };
    using NoteFunction = std::function<bool(const IndexedRecord& record, bool favourite,
                                            const std::string& comment)>;

    using QAbstractTableModel::QAbstractTableModel;

    void SetNoteFunction(NoteFunction note) { note_ = std::move(note); }
    void SetRecords(std::vector<IndexedRecord> records);
    const IndexedRecord& Record(int row) const { return records_[static_cast<std::size_t>(row)]; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  private:
    std::vector<IndexedRecord> records_;
    NoteFunction note_;
};

} // namespace varnock
