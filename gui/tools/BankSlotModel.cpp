/*
 * Shows one area of a bank as table rows, reading names and origins straight from the bank on each
 * request and caching only the list of reference problems. Nothing here watches the bank, so its
 * owner has to call Changed() after altering it. Drags and drops travel as MIME data, either a
 * slot number or a list of record ids; a drop is checked, decoded and handed to a callback, and
 * the model itself never writes to the bank.
 */
#include "gui/tools/BankSlotModel.h"

#include <QFileInfo>
#include <QMimeData>

#include "gui/dialogs/CollectionModel.h"

namespace varnock {
namespace {

constexpr const char* kHeaders[] = {"Slot", "Name", "From", "Tones", "Note"};

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

void BankSlotModel::Changed() {
    beginResetModel();
    // Until this has run once the list is empty and the Note column stays blank, whatever the bank
    // holds.
    problems_ = bank_.Problems();
    endResetModel();
}

int BankSlotModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Bank::SlotCount(area_);
}

// Relies on the column order: kTones is 3, so a tone list shows Slot, Name and From, and the last
// two columns fall away.
int BankSlotModel::columnCount(const QModelIndex& parent) const {
    if (parent.isValid()) {
        return 0;
    }
    // A tone plays no other tone.
    return area_ == BankArea::Tones ? kTones : kColumns;
}

QString BankSlotModel::Note(int slot) const {
    QStringList notes;
    for (const BankProblem& problem : problems_) {
        if (problem.area == area_ && problem.slot == slot) {
            // Drops everything through the first ": ", so "A: b" shows as "b"; the problem texts
            // must hold that separator.
            notes << Text(problem.text.substr(problem.text.find(": ") + 2));
        }
    }
    return notes.join("; ");
}

QVariant BankSlotModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole)) {
        return {};
    }
    const int slot = index.row();
    const std::optional<BankEntry>& entry = bank_.At(area_, slot);
    switch (index.column()) {
    case kSlot:
        return Text(Bank::SlotName(area_, slot));
    case kName:
        return entry ? Text(entry->name) : QString("(empty)");
    case kFrom:
        if (!entry) {
            return {};
        }
        // The full path where there is room for it.
        return role == Qt::ToolTipRole
                   ? Text(entry->path + ", " + entry->position)
                   : QFileInfo(Text(entry->path)).fileName() + ", " + Text(entry->position);
    case kTones:
        return Text(bank_.ReferenceText(area_, slot));
    case kNote:
        return Note(slot);
    default:
        return {};
    }
}

QVariant BankSlotModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 ||
        section >= kColumns) {
        return {};
    }
    return QString(kHeaders[section]);
}

// Empty slots take drops but cannot be dragged. The space outside the rows gets the drop flag too,
// and canDropMimeData then refuses it by its row.
Qt::ItemFlags BankSlotModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = QAbstractTableModel::flags(index) | Qt::ItemIsDropEnabled;
    if (index.isValid() && bank_.At(area_, index.row())) {
        flags |= Qt::ItemIsDragEnabled;
    }
    return flags;
}

QStringList BankSlotModel::mimeTypes() const {
    return {CollectionModel::kRecordsMimeType, kSlotMimeType};
}

QMimeData* BankSlotModel::mimeData(const QModelIndexList& indexes) const {
    if (indexes.isEmpty()) {
        return nullptr;
    }
    auto* data = new QMimeData;
    // Row 12 travels as the text "12", which dropMimeData reads back with toInt(). The views
    // select one whole row, so the first index speaks for all.
    data->setData(kSlotMimeType, QByteArray::number(indexes.front().row()));
    return data;
}

// Copies only: a drop never takes a row out of the list it came from, a
// moved slot is exchanged by the move function.
Qt::DropActions BankSlotModel::supportedDropActions() const {
    return Qt::CopyAction;
}

bool BankSlotModel::canDropMimeData(const QMimeData* data, Qt::DropAction, int row, int,
                                    const QModelIndex& parent) const {
    // A drop on a cell arrives with that cell as parent and row -1, a drop between rows with no
    // parent and the row below the gap. The gap under the last row gives the slot count and empty
    // space gives -1; both fail the range check.
    const int slot = parent.isValid() ? parent.row() : row;
    return slot >= 0 && slot < Bank::SlotCount(area_) &&
           (data->hasFormat(CollectionModel::kRecordsMimeType) || data->hasFormat(kSlotMimeType));
}

bool BankSlotModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                                 const QModelIndex& parent) {
    if (!canDropMimeData(data, action, row, column, parent)) {
        return false;
    }
    const int slot = parent.isValid() ? parent.row() : row;
    if (data->hasFormat(kSlotMimeType)) {
        if (move_) {
            move_(data->data(kSlotMimeType).toInt(), slot);
        }
        return true;
    }
    std::vector<std::int64_t> ids;
    for (const QByteArray& line : data->data(CollectionModel::kRecordsMimeType).split('\n')) {
        bool ok = false;
        const qlonglong id = line.toLongLong(&ok);
        // Lines that are not numbers, such as the empty one after a trailing newline, are skipped.
        if (ok) {
            ids.push_back(id);
        }
    }
    if (drop_) {
        drop_(ids, slot);
    }
    return true;
}

} // namespace varnock
