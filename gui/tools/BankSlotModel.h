#pragma once

#include <QAbstractTableModel>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

#include "core/collection/Bank.h"

namespace varnock {

// The slots of one area of a bank, one row each, whether filled or not: what
// each holds, where it came from, the tones it plays and what cannot be
// kept of it. Records dropped on a row are handed to the drop function with
// that slot; a slot dragged onto another is handed to the move function.
class BankSlotModel : public QAbstractTableModel {
  public:
    enum Column { kSlot, kName, kFrom, kTones, kNote, kColumns };
    static constexpr const char* kSlotMimeType = "application/x-varnock-bank-slot";

    using DropFunction = std::function<void(const std::vector<std::int64_t>& ids, int slot)>;
    using MoveFunction = std::function<void(int from, int to)>;

    BankSlotModel(const Bank& bank, BankArea area, QObject* parent = nullptr)
        : QAbstractTableModel(parent), bank_(bank), area_(area) {}

    void OnDrop(DropFunction drop) { drop_ = std::move(drop); }
    void OnMove(MoveFunction move) { move_ = std::move(move); }
    // The bank changed: every row is shown again.
    void Changed();
    BankArea Area() const { return area_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDropActions() const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

  private:
    QString Note(int slot) const;

    const Bank& bank_;
    BankArea area_;
    std::vector<BankProblem> problems_;
    DropFunction drop_;
    MoveFunction move_;
};

} // namespace varnock
