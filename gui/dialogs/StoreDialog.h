#pragma once

#include <QString>

#include <cstdint>
#include <string>
#include <string_view>

#include "core/select/StoreToSynth.h"
#include "gui/state/HelpDialog.h"

class QListWidget;
class QPushButton;

namespace varnock {

struct MidiLink;
struct SynthMemory;

// The "&OK" (disabled until a slot is chosen), "&Cancel" (the default, so
// Enter cancels) and "&Help" buttons of the store dialogs, side by side
// from x, y in dialog units; returns OK for the caller to connect. Cancel
// closes. A dialog closed without a store says so on the status line.
constexpr const char* kNothingStoredText = "Nothing stored";
QPushButton* MakeStoreButtons(QDialog* dialog, const ProgramState& state, QPushButton* help, int x,
                              int y);

// The slot list's selected line, -1 for none.
int SelectedSlot(const QListWidget* list);

// "A11 - 1": patch or timbre memory slot's label.
std::string MemorySlotName(int slot);

constexpr const char* kOverwriteFormat = "Overwrite %s memory %s '%s'?";
// Asks before what ("patch") in slot ("A11 - 1"), now holding name, is
// overwritten; true to go on.
bool AskOverwrite(QWidget* dialog, ProgramState& state, const MidiLink& link, const char* what,
                  const std::string& slot, std::string_view name);

constexpr const char* kStoredFormat = "Stored %s to %s";
// Tells the user that what ("tone") went into slot ("i05") after a store that went out.
void ConfirmStored(const ProgramState& state, StoreResult storeResult, const char* what,
                   const std::string& slot);

// Base of Save Patch and Save Timbre: a list of the 128 memory slots (101);
// choosing one enables OK, and OK stores the temporary area into it. The
// caption names what is stored. A derived dialog builds its own controls and
// then calls SetUp.
class StoreDialog : public HelpDialog {
  public:
    static constexpr int kSlotListId = 101;
    static constexpr const char* kCaptionFormat = "Save %s '%s'";

  protected:
    StoreDialog(QWidget* parent, ProgramState& state, std::uint32_t helpNumber, SynthMemory& memory,
                const MidiLink& link, const char* kind);

    // The slot list at its place, the buttons at theirs (dialog units).
    void BuildControls(const QRect& listPlace, int buttonsX, int buttonsY);
    // Caption, then the list.
    void SetUp(const QString& shownName);
    void SetCaption(const QString& shownName);

    virtual void Fill() = 0;
    // False when the user chose not to overwrite the slot.
    virtual bool Store() = 0;

    QListWidget* SlotList() const { return slotList_; }
    SynthMemory& Memory() const { return memory_; }
    const MidiLink& Link() const { return link_; }

  private:
    SynthMemory& memory_;
    const MidiLink& link_;
    const char* kind_;
    QListWidget* slotList_ = nullptr;
    QPushButton* ok_ = nullptr;
};

} // namespace varnock
