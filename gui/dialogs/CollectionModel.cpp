#include "gui/dialogs/CollectionModel.h"

#include <QFile>

namespace varnock {
namespace {

constexpr const char* kHeaders[] = {"Kind", "Name", "Position", "File", "Copies"};

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

void CollectionModel::SetRecords(std::vector<IndexedRecord> records) {
    beginResetModel();
    records_ = std::move(records);
    endResetModel();
}

int CollectionModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(records_.size());
}

int CollectionModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumns;
}

QVariant CollectionModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid()) {
        return {};
    }
    const IndexedRecord& record = Record(index.row());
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
    default:
        return {};
    }
}

QVariant CollectionModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 ||
        section >= kColumns) {
        return {};
    }
    return QString(kHeaders[section]);
}

} // namespace varnock
