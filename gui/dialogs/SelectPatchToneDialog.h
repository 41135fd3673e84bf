#pragma once

#include "core/select/ToneLibrary.h"
#include "gui/dialogs/PartSelectDialog.h"

namespace varnock {

// "D_SELPATCHTONE": the patch's upper or lower tone. The list holds the 256
// tones known by name, a "PART x TONE" line per side that copies the tone
// that side plays, and, once "&Library" has read a file in this dialog,
// every tone record of that file; that library is the dialog's own. OK reads the patch temporary
// area and the touched sides' tones back.
class SelectPatchToneDialog : public PartSelectDialog {
  public:
    static constexpr const char* kCaption = "Select Tone";
    static constexpr const char* kResourceName = "D_SELPATCHTONE";
    static constexpr const char* kLabelText = "Tone";
    static constexpr const char* kGroupTitle = "Tone";
    static constexpr std::uint32_t kHelpNumber = 768;
    static constexpr int kLibraryId = 4;
    static constexpr const char* kLibraryText = "&Library";
    static constexpr const char* kFileDialogTitle = "Open Library";
    static constexpr int kNamedTones = 256;

    SelectPatchToneDialog(QWidget* parent, ProgramState& state, MidiLink& link, SynthMemory& memory,
                          int side);

    // Asks for a library file and lists its tones (the "&Library" button).
    void LoadToneLibrary();

  protected:
    struct Layout {
        const char* resourceName;
        const char* groupTitle;
        std::vector<const char*> radioTexts;
    };

    SelectPatchToneDialog(QWidget* parent, ProgramState& state, MidiLink& link, SynthMemory& memory,
                          int part, const Layout& layout);

    void ShowCurrent() override;
    void BuildSortIndex() override;
    void FillSorted() override;
    void FillUnsorted() override;
    void SelectItem(int n) override;
    void Commit() override;
    int ItemOfLine(int line) const override;

    // Tone n (0-255) becomes the current side's tone.
    virtual void AssignTone(int n);

  private:
    // Reads the chosen file into the emptied library and lists its tones, or
    // tells the user why there are none.
    void ReadToneFile(const QString& path);
    void AddExtraItems();
    void AddLibraryLines();
    void ReportNoTones(FileStatus status, const QString& path);

    ToneLibrary tones_;
    int libraryStart_;
};

} // namespace varnock
