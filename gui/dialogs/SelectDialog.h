#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/midi/Snapshot.h"
#include "gui/state/HelpDialog.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace varnock {

class PhraseAudition;

struct MidiLink;
struct SynthMemory;

// The common design of the selection dialogs: a list of everything that can
// be chosen, in name order (the "&Sorted" box, ticked on every opening) or in
// item order. Choosing a line loads it into the instrument at once; OK reads
// what the choices changed back into the image and has the parent editor
// redraw; Cancel exchanges the snapshot taken at construction back, which
// restores the image and the instrument. The concrete dialog makes the
// snapshot and supplies the six operations below. A line chosen without
// closing plays the audition phrase on the part's channel.
class SelectDialog : public HelpDialog {
  public:
    static constexpr int kOkId = 1;
    static constexpr int kCancelId = 2;
    static constexpr int kEditId = 3;
    static constexpr int kListId = 101;
    static constexpr int kSortedId = 201;
    static constexpr int kLabelId = 401;
    static constexpr const char* kOkText = "&OK";
    static constexpr const char* kCancelText = "&Cancel";
    static constexpr const char* kEditText = "&Edit";
    static constexpr const char* kSortedText = "&Sorted";
    // done() code of "&Edit": neither OK nor Cancel ran.
    static constexpr int kEdited = 3;

    std::uint16_t TouchedParts() const { return touchedParts_; }
    int CurrentPart() const { return currentPart_; }

    void accept() override;
    void reject() override;

  protected:
    SelectDialog(QWidget* parent, ProgramState& state, MidiLink& link, SynthMemory& memory,
                 const char* resourceName, const char* labelText, std::uint32_t helpNumber);

    // The description of what currentPart now holds, into the label.
    virtual void ShowCurrent() = 0;
    // sortIndex: the item numbers in name order.
    virtual void BuildSortIndex() = 0;
    virtual void FillSorted() = 0;
    virtual void FillUnsorted() = 0;
    // Item n becomes the current part's choice in the instrument at once.
    virtual void SelectItem(int n) = 0;
    // After OK: reads back from the instrument what the choices changed.
    virtual void Commit() = 0;

    // The item number a list line stands for.
    virtual int ItemOfLine(int line) const;
    // Runs once, when the dialog is first shown.
    virtual void SetUp();
    // Lays out the list, the box and the label; extra controls go in the
    // column below the box, from y on.
    virtual void LayOutExtras(int y);

    void showEvent(QShowEvent* event) override;

    void FillList();
    void AddLine(const std::string& text);
    void SetLabel(const std::string& text);
    bool Sorted() const;
    QListWidget* List() const { return list_; }
    // A push button placed before "&OK" in the button row.
    QPushButton* AddCommandButton(int id, const char* text);
    // "&Edit": posts the frame command and ends the dialog, keeping the choices.
    void AddEditButton(int frameCommandBase);

    MidiLink& link_;
    SynthMemory& memory_;
    std::int16_t currentPart_ = 0;
    std::vector<std::uint16_t> sortIndex_;
    std::unique_ptr<Snapshot> snapshot_;

  private:
    void LineChosen(int line, bool closing);
    PhraseAudition* audition_;
    void LayOut();

    std::uint16_t touchedParts_ = 0;
    QListWidget* list_;
    QCheckBox* sortedBox_;
    QLabel* label_;
    std::vector<QPushButton*> buttons_;
    bool setUp_ = false;
};

} // namespace varnock
