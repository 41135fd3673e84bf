#pragma once

#include <QAbstractTableModel>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/collection/CollectionIndex.h"

namespace varnock {

// The records a search found, one row each, in the index's order. The
// favourite box, the comment and the categories can be changed in place; the
// note and categories functions keep them, and a change they refuse is not
// shown. Categories are typed as their words, comma-separated; none finds
// them from the name again. The likeness column holds what a search for
// similar sounds found.
class CollectionModel : public QAbstractTableModel {
  public:
    enum Column {
        kKind,
        kName,
        kPosition,
        kFile,
        kCopies,
        kCategories,
        kLikeness,
        kFavourite,
        kComment,
        kColumns
    };
    using NoteFunction = std::function<bool(const IndexedRecord& record, bool favourite,
                                            const std::string& comment)>;
    // Keeps the categories chosen (none: found from the name again) and
    // gives those now in force, or none when it could not keep them.
    using CategoriesFunction = std::function<std::optional<CategorySet>(
        const IndexedRecord& record, std::optional<CategorySet> categories)>;

    // Rows dragged out of the list carry their records' ids, one per line.
    static constexpr const char* kRecordsMimeType = "application/x-varnock-records";

    using QAbstractTableModel::QAbstractTableModel;

    void SetNoteFunction(NoteFunction note) { note_ = std::move(note); }
    void SetCategoriesFunction(CategoriesFunction categories) {
        categories_ = std::move(categories);
    }
    // likeness, when given, holds a percentage for each record.
    void SetRecords(std::vector<IndexedRecord> records, std::vector<double> likeness = {});
    // The next page of a search's records, below those listed.
    void AppendRecords(std::vector<IndexedRecord> records);
    const IndexedRecord& Record(int row) const { return records_[static_cast<std::size_t>(row)]; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;

  private:
    bool SetCategories(const QModelIndex& index, const QString& words);
    void Shade();

    std::vector<IndexedRecord> records_;
    std::vector<bool> shaded_;
    std::vector<double> likeness_;
    NoteFunction note_;
    CategoriesFunction categories_;
};

} // namespace varnock
