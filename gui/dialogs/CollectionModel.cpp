/*
 * Presents indexed records as a table whose row numbers are positions in records_. SetRecords
 * replaces everything and AppendRecords adds rows at the end; both run Shade, which brings shaded_
 * to the length of records_, as data relies on when it looks up a row's shade. An edit arrives in
 * setData and goes to a callback first, categories_ or note_; the record changes only if that
 * callback accepts it. Dragged rows leave as a list of record ids.
 */
#include "gui/dialogs/CollectionModel.h"

#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QPalette>

#include <iterator>
#include <set>

namespace varnock {
namespace {

// headerData looks these up by column number, so their order has to follow the column constants
// and their count has to match kColumns.
constexpr const char* kHeaders[] = {"Kind",       "Name",     "Position",  "File",   "Copies",
                                    "Categories", "Likeness", "Favourite", "Comment"};

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

void CollectionModel::SetRecords(std::vector<IndexedRecord> records, std::vector<double> likeness) {
    beginResetModel();
    records_ = std::move(records);
    likeness_ = std::move(likeness);
    // Shade carries on from the size of shaded_; emptying it makes the work start again at row 0.
    shaded_.clear();
    Shade();
    endResetModel();
}

// Rows of one sound next to each other share a shade, the next sound's rows
// take the other, so a group of copies reads as one.
void CollectionModel::Shade() {
    // Appended rows continue from the shade of the last old row. Sounds A, A, B, A give false,
    // false, true, false: only neighbours are compared, so a sound that comes back later may get
    // either shade.
    for (std::size_t row = shaded_.size(); row < records_.size(); ++row) {
        const bool sameSound = row > 0 && records_[row].soundPrint == records_[row - 1].soundPrint;
        shaded_.push_back(row > 0 && (sameSound ? shaded_[row - 1] : !shaded_[row - 1]));
    }
}

void CollectionModel::AppendRecords(std::vector<IndexedRecord> records) {
    // An empty batch would make the last row below smaller than the first, which beginInsertRows
    // does not allow.
    if (records.empty()) {
        return;
    }
    const int first = static_cast<int>(records_.size());
    // The last row is inclusive: 3 records added to 10 take rows 10 to 12.
    beginInsertRows({}, first, first + static_cast<int>(records.size()) - 1);
    records_.insert(records_.end(), std::make_move_iterator(records.begin()),
                    std::make_move_iterator(records.end()));
    // The shades must be there before endInsertRows, since views may then ask for the new rows at
    // once.
    Shade();
    endInsertRows();
}

int CollectionModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and cells in a table have no children.
    return parent.isValid() ? 0 : static_cast<int>(records_.size());
}

int CollectionModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumns;
}

QVariant CollectionModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) {
        return {};
    }
    const IndexedRecord& record = Record(index.row());
    // Answered before any column is looked at, so the shade covers the whole row.
    if (role == Qt::BackgroundRole) {
        return shaded_[static_cast<std::size_t>(index.row())]
                   ? QVariant(QGuiApplication::palette().alternateBase())
                   : QVariant();
    }
    if (index.column() == kFavourite) {
        return role == Qt::CheckStateRole ? (record.favourite ? Qt::Checked : Qt::Unchecked)
                                          : QVariant();
    }
    if (role == Qt::EditRole && index.column() == kComment) {
        return Text(record.comment);
    }
    if (role == Qt::EditRole && index.column() == kCategories) {
        return Text(CategoryText(record.categories));
    }
    if (role != Qt::DisplayRole) {
        return {};
    }
    switch (index.column()) {
    case kKind:
        return Text(std::string(RecordKindWord(record.kind)));
    case kName:
        return Text(record.name);
    case kPosition:
        return Text(record.position);
    case kFile:
        // The path's bytes as the file system keeps them, whatever their encoding.
        return QFile::decodeName(QByteArray::fromStdString(record.path));
    case kCopies:
        return record.copies;
    case kCategories:
        return Text(CategoryText(record.categories));
    case kLikeness:
        // likeness_ comes from SetRecords alone and may be shorter than the table; a row beyond
        // its end shows an empty cell.
        return static_cast<std::size_t>(index.row()) < likeness_.size()
                   ? QString::number(likeness_[static_cast<std::size_t>(index.row())], 'f', 1) +
                         " %"
                   : QString();
    case kComment:
        return Text(record.comment);
    default:
        return {};
    }
}

// Reads all the words before it touches the record, so a single unknown word refuses the whole
// edit. A repeated word just sets the same bit again.
bool CollectionModel::SetCategories(const QModelIndex& index, const QString& words) {
    CategorySet set = 0;
    for (const QString& word : words.split(',', Qt::SkipEmptyParts)) {
        Category category{};
        if (!CategoryFromWord(word.trimmed().toLower().toStdString(), category)) {
            return false;
        }
        set |= CategoryBit(category);
    }
    IndexedRecord& record = records_[static_cast<std::size_t>(index.row())];
    // Text without any words means no choice of the user's own: the callback gets nullopt, the
    // record takes whatever set it returns, and categoriesSet becomes false.
    const std::optional<CategorySet> chosen = set ? std::optional(set) : std::nullopt;
    // A missing callback counts as a refusal, just like an empty answer.
    const std::optional<CategorySet> kept =
        categories_ ? categories_(record, chosen) : std::nullopt;
    if (!kept) {
        return false;
    }
    record.categories = *kept;
    record.categoriesSet = chosen.has_value();
    emit dataChanged(index, index);
    return true;
}

bool CollectionModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (index.isValid() && index.column() == kCategories && role == Qt::EditRole) {
        return SetCategories(index, value.toString());
    }
    const bool favourite = index.column() == kFavourite && role == Qt::CheckStateRole;
    const bool comment = index.column() == kComment && role == Qt::EditRole;
    if (!index.isValid() || (!favourite && !comment) || !note_) {
        return false;
    }
    IndexedRecord& record = records_[static_cast<std::size_t>(index.row())];
    // note_ takes both fields at once, so the one not being edited is passed with its present
    // value and is not lost.
    const bool newFavourite = favourite ? value.toInt() == Qt::Checked : record.favourite;
    const std::string newComment = comment ? value.toString().toStdString() : record.comment;
    // On a refusal the record stays as it was, and false tells the view that the edit did not
    // take.
    if (!note_(record, newFavourite, newComment)) {
        return false;
    }
    record.favourite = newFavourite;
    record.comment = newComment;
    emit dataChanged(index, index);
    return true;
}

Qt::ItemFlags CollectionModel::flags(const QModelIndex& index) const {
    const Qt::ItemFlags flags = QAbstractTableModel::flags(index) | Qt::ItemIsDragEnabled;
    switch (index.column()) {
    case kFavourite:
        return flags | Qt::ItemIsUserCheckable;
    case kComment:
    case kCategories:
        return flags | Qt::ItemIsEditable;
    default:
        return flags;
    }
}

QVariant CollectionModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 ||
        section >= kColumns) {
        return {};
    }
    return QString(kHeaders[section]);
}

QStringList CollectionModel::mimeTypes() const {
    return {kRecordsMimeType};
}

QMimeData* CollectionModel::mimeData(const QModelIndexList& indexes) const {
    // A selection brings one index per cell; the set leaves each row once and puts the rows in
    // table order.
    std::set<int> rows;
    for (const QModelIndex& index : indexes) {
        rows.insert(index.row());
    }
    QByteArray ids;
    for (int row : rows) {
        // Records 7 and 12 give "7", a newline, "12", a newline.
        ids += QByteArray::number(static_cast<qlonglong>(Record(row).id)) + '\n';
    }
    auto* data = new QMimeData;
    data->setData(kRecordsMimeType, ids);
    return data;
}

} // namespace varnock
