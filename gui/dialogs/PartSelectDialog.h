#pragma once

#include <vector>

#include "gui/dialogs/SelectDialog.h"

class QButtonGroup;
class QGroupBox;
class QRadioButton;

namespace varnock {

// A selection dialog whose choices apply to one of k parts (or sides),
// picked with the radio buttons 301 .. 300 + k in the group box 200. Picking
// another part sends nothing: the label shows that part's item and the list
// loses its selection.
class PartSelectDialog : public SelectDialog {
  public:
    static constexpr int kGroupId = 200;
    static constexpr int kFirstRadioId = 301;

  protected:
    // radioTexts: k captions, "1" to "8" or "&Upper" and "&Lower".
    PartSelectDialog(QWidget* parent, ProgramState& state, MidiLink& link, SynthMemory& memory,
                     const char* resourceName, const char* labelText, const char* groupTitle,
                     std::vector<const char*> radioTexts, int part, std::uint32_t helpNumber);

    void SetUp() override;
    void LayOutExtras(int y) override;

  private:
    void PartPicked();

    QGroupBox* group_;
    QButtonGroup* radios_;
    std::vector<QRadioButton*> buttons_;
};

} // namespace varnock
