#pragma once

#include <array>
#include <cstdint>

#include <QString>

#include "gui/state/EditorWindow.h"

namespace varnock {

struct MidiLink;
struct SynthMemory;
class ModeCombo;
class NameEdit;
class ParamSlider;
class ToneButton;

// "W_PATCH": the patch temporary area, edited live in Performance mode: key
// mode, split point, balance, volume, reverb, and per side (lower, upper) the
// tone and its key shift, fine tune, bender range, assign mode and reverb
// switch.
class PatchWindow : public EditorWindow {
    Q_OBJECT

  public:
    static constexpr std::uint32_t kHelpContext = 576;
    static constexpr int kSideRows = 5;

    PatchWindow(QWidget* frame, SynthMemory& memory, MidiLink& link, ProgramState& state);

    void RefreshAll() override;
    // The patch name as typed, without the filling spaces: the store dialog's caption.
    QString TypedName() const;
    // The store command runs Save Patch for the name as typed.
    bool EditorCommand(int command) override;

  private:
    // The window's area was not read from the instrument.
    bool Unread() const;
    struct Side {
        ToneButton* tone = nullptr;
        std::array<ParamSlider*, kSideRows> sliders{};
    };

    void BuildCommon(MidiLink& link, ProgramState& state);
    void BuildSide(MidiLink& link, int side);
    void BuildDecoration();

    SynthMemory& memory_;
    MidiLink& link_;
    ProgramState& state_;
    NameEdit* name_ = nullptr;
    ParamSlider* splitPoint_ = nullptr;
    ParamSlider* balance_ = nullptr;
    ParamSlider* volume_ = nullptr;
    ModeCombo* keyMode_ = nullptr;
    ModeCombo* reverbMode_ = nullptr;
    ParamSlider* reverbTime_ = nullptr;
    ParamSlider* reverbLevel_ = nullptr;
    std::array<Side, 2> sides_{};
};

} // namespace varnock
