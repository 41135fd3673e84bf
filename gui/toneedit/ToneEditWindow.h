#pragma once

#include <QPointer>

#include <array>
#include <cstdint>

#include "core/tone/ToneMutation.h"
#include "gui/state/EditorWindow.h"
#include "gui/widgets/DialogUnits.h"

class QCheckBox;
class QLabel;
class QMenu;
class QMenuBar;

namespace varnock {

struct MidiLink;
struct SynthMemory;
class EnvControl;
class EnvModeButton;
class KindStatic;
class MuteCheckbox;
class NameEdit;
class PartialClipboard;
class PartialSlider;
class SingleSelect;
class StructureControl;
class WaveOrPcmButton;

// "W_TONEEDIT": one tone temporary area edited live. The upper grid shows
// the pitch-envelope, pulse, TVA and TVF parameters of the current partial;
// each partial's own block shows its pitch and LFO. Four sliders edit the
// selected parameter in all four partials side by side, and ticked link
// boxes make the ticked partials follow each other. While the window exists
// the frame's menu bar carries its "&Edit" menu (copy, paste, mutate).
class ToneEditWindow : public EditorWindow {
    Q_OBJECT

  public:
    static constexpr std::uint32_t kHelpContext = 528;

    ToneEditWindow(QWidget* frame, SynthMemory& memory, MidiLink& link, ProgramState& state,
                   PartialClipboard& clipboard, int n);
    ~ToneEditWindow() override;

    void SelectParameter(int labelId);
    void SelectPartial(int partial);
    // After partial slider p stored and sent b.
    void SliderMoved(int partial, std::uint8_t b);
    // structure -1: only the waveform buttons of the pair caption again.
    void StructureChanged(int pair, int structure);
    // Runs the modal PCM wave choice for a partial and captions both pairs again.
    void SelectPcmWave(int partial);
    void RefreshParameter(int partial);
    void OpenStructureDialog(int pair);
    void RefreshAll() override;
    bool EditorCommand(int command) override;

    void CopyPartial(int partial);
    void PastePartial(int partial);
    void Mutate();
    // Runs the Morph dialog on the window's tone and shows what it left.
    void Morph();
    // Runs the hill climber on the window's tone.
    void HillClimber();
    void Blend();
    // The tone moved percent toward part's tone, away from it below zero.
    void Nudge(int part, int percent);
    void SetMutateOptions();
    // The user's parameter sets, kept in the settings file.
    void EditParameterSets();

    int Area() const { return n_; }
    int CurrentPartial() const { return currentPartial_; }
    int SelectedEntry() const { return selectedEntry_; }

  private:
    // The window's area was not read from the instrument.
    bool Unread() const;
    struct PartialControls {
        PartialSlider* slider = nullptr;
        KindStatic* sliderValue = nullptr;
        QCheckBox* link = nullptr;
        EnvControl* pitchGraph = nullptr;
        EnvControl* tvaGraph = nullptr;
        EnvControl* tvfGraph = nullptr;
        SingleSelect* title = nullptr;
        MuteCheckbox* mute = nullptr;
        WaveOrPcmButton* wave = nullptr;
        std::array<KindStatic*, 7> lowerValues{};
    };

    void BuildCommon();
    void BuildUpperGrid();
    void BuildSliderRow(int p);
    void BuildPartialBlock(int p);
    void BuildLowerRow(int p, int row);
    void BuildDecoration();
    void MakeElastic();
    void InsertEditMenu(QWidget* frame);
    void InsertToolsMenu(QMenuBar* bar);
    void ShowUpperValues();
    void RepaintGraphs(int p);

    SynthMemory& memory_;
    MidiLink& link_;
    ProgramState& state_;
    PartialClipboard& clipboard_;
    const int n_;
    // Places the controls in the font the window is built in.
    const DialogUnits units_;
    int currentPartial_ = 0;
    int selectedEntry_ = 0;

    NameEdit* name_ = nullptr;
    std::array<StructureControl*, 2> structures_{};
    EnvModeButton* envMode_ = nullptr;
    QLabel* parameterName_ = nullptr;
    QLabel* rangeText_ = nullptr;
    std::array<KindStatic*, 44> upperValues_{};
    std::array<PartialControls, 4> partials_{};
    QPointer<QMenu> editMenu_;
    QPointer<QMenu> toolsMenu_;
    ToneLocks mutateLocks_;
    int mutateAmount_ = kFullMutation;
};

} // namespace varnock
