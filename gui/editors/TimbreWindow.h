#pragma once

#include <array>
#include <cstdint>

#include "gui/state/EditorWindow.h"

class QButtonGroup;
class QRadioButton;

namespace varnock {

struct MidiLink;
struct SynthMemory;
class NumberStatic;
class ParamSlider;
class ToneButton;
class ValueStatic;

// "W_TIMBRE": the eight parts of the multi-timbral set-up, one row each
// (tone, key shift, fine tune, bender range, assign mode, reverb switch,
// partial reserve), edited live with six sliders shared by all rows. A radio
// button per row chooses the part the sliders are bound to.
class TimbreWindow : public EditorWindow {
    Q_OBJECT

  public:
    static constexpr std::uint32_t kHelpContext = 544;
    static constexpr int kFirstPartRadio = 201;
    static constexpr int kTimbreColumns = 5; // key shift .. reverb switch
    static constexpr int kSharedSliders = 6; // the five columns and the reserve

    TimbreWindow(QWidget* frame, SynthMemory& memory, MidiLink& link, ProgramState& state,
                 int part);

    void RefreshAll() override;
    // Radio 201 + q, clicked or posted at set-up: binds the sliders to part q.
    void SelectPart(int command);
    int CurrentPart() const { return currentPart_; }
    // The first ticked radio's part, which the store command saves; -1 for none.
    int CheckedPart() const;
    // The store command runs Save Timbre for that part.
    bool EditorCommand(int command) override;

  private:
    struct Row {
        QRadioButton* radio = nullptr;
        ToneButton* tone = nullptr;
        std::array<ValueStatic*, kTimbreColumns> texts{};
        NumberStatic* reserve = nullptr;
    };

    void BuildRow(MidiLink& link, int part);
    void BuildSliders(MidiLink& link);
    void BuildDecoration();
    void Bind(int part);

    SynthMemory& memory_;
    MidiLink& link_;
    ProgramState& state_;
    int currentPart_;
    QButtonGroup* radios_ = nullptr;
    std::array<Row, 8> rows_{};
    std::array<ParamSlider*, kSharedSliders> sliders_{};
};

} // namespace varnock
