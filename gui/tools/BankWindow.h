#pragma once

#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/collection/Bank.h"
#include "core/library/LibraryLoad.h"
#include "core/midi/Prompter.h"
#include "gui/tools/BankSlotModel.h"

class QLabel;
class QTabWidget;
class QTableView;

namespace varnock {

class CollectionIndex;
struct MidiLink;
struct ProgramState;
struct SynthMemory;

// A bank of tones, timbres and patches put together from the collection's
// records, slot by slot, then sent to the instrument's memories as one load
// (backed up, one step of the history, read back) or saved as a library
// file. Records come from the Collection window's "Add to bank" or are
// dragged onto a slot; a slot is moved by dragging it, or by cutting it and
// pasting it onto another slot, which takes the other's record in exchange.
class BankWindow : public QWidget, private EditorRefresher {
  public:
    static constexpr const char* kTitle = "Bank";
    static constexpr std::uint32_t kHelpContext = 1184;
    static constexpr const char* kEmptyText =
        "The bank is empty: add records to it from the Collection window first.";

    // Told after a send, which may have left a step in the history.
    using SentFunction = std::function<void()>;
    // Told once a send read the instrument's memories back into the image.
    using AreasChangedFunction = std::function<void()>;

    BankWindow(MidiLink& link, SynthMemory& memory, ProgramState& state, Prompter& prompter,
               CollectionIndex& index, QWidget* parent = nullptr);

    // Puts records (with their bytes) into their areas' slots one after
    // another from the current slot of each, or from target for the records
    // of its area, replacing what those slots held; says what went where.
    void Place(const std::vector<IndexedRecord>& records,
               std::optional<std::pair<BankArea, int>> target = std::nullopt);
    // The same for records of the collection, read by their ids.
    void PlaceIds(const std::vector<std::int64_t>& ids,
                  std::optional<std::pair<BankArea, int>> target = std::nullopt);
    void EmptySlot();
    // Remembers the current slot to move; Paste puts it on the current slot.
    void Cut();
    void Paste();
    void Move(BankArea area, int from, int to);
    // Loads the bank's filled slots into the instrument; false when nothing
    // was sent or the load did not end as sent.
    bool Send();
    // Replaces the bank by the memory records of a library file, in their
    // own slots; asks first when the bank holds records. False when the bank
    // was left as it was.
    bool OpenFile(const QString& path);
    // Writes the bank as a library file; false (the user told) when it was not.
    bool SaveAs(const QString& path);
    void OnSent(SentFunction sent) { sent_ = std::move(sent); }
    void OnAreasChanged(AreasChangedFunction changed) { areasChanged_ = std::move(changed); }

    const Bank& Contents() const { return bank_; }
    QTableView* View(BankArea area) const { return views_[static_cast<std::size_t>(area)]; }
    QTabWidget* Tabs() const { return tabs_; }
    // The area shown and the slot chosen in it.
    BankArea CurrentArea() const;
    int CurrentSlot(BankArea area) const;
    void SetCurrentSlot(BankArea area, int slot);
    QString Status() const;

  private:
    void BuildControls();
    void Changed();
    void AskSavePath();
    void AskOpenPath();
    void Say(const std::string& text);
    // Asks before a bank whose references cannot all be kept goes out.
    bool MayGoWith(const char* what);
    void RefreshEditor() override;
    void Tell(const std::string& text);

    MidiLink& link_;
    SynthMemory& memory_;
    ProgramState& state_;
    Prompter& prompter_;
    CollectionIndex& index_;
    Bank bank_;
    // Names the history step and the backup: the file last saved, else "bank".
    std::string name_ = "bank";
    std::optional<std::pair<BankArea, int>> cut_;
    std::array<BankSlotModel*, kBankAreaCount> models_{};
    std::array<QTableView*, kBankAreaCount> views_{};
    QTabWidget* tabs_ = nullptr;
    QLabel* status_ = nullptr;
    SentFunction sent_;
    AreasChangedFunction areasChanged_;
};

} // namespace varnock
