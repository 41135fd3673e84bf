#pragma once

#include <QDialog>

#include <array>
#include <cstdint>
#include <optional>

#include "core/synth/SynthMode.h"
#include "core/synth/ToneRecord.h"
#include "core/tone/ToneBlend.h"

class QComboBox;
class QLabel;
class QSlider;

namespace varnock {

struct MidiLink;
struct ProgramState;
struct SynthMemory;
class PhraseAudition;
class ToneSetCombo;

// "Blend": moves tone temporary area n toward up to three other tones at
// once, each by the weight of its slider, within a parameter set. Every
// change sends only the bytes that differ, and a target chosen or a slider
// let go plays the audition phrase. OK keeps the blend; Cancel puts back the
// tone the dialog started from.
class BlendDialog : public QDialog {
    Q_OBJECT

  public:
    static constexpr const char* kCaption = "Blend";
    static constexpr std::uint32_t kHelpContext = 1200;

    BlendDialog(QWidget* parent, MidiLink& link, SynthMemory& memory, ProgramState& state, int n);

    void reject() override;

  private:
    struct Row {
        QComboBox* source = nullptr;
        QSlider* weight = nullptr;
        QLabel* percent = nullptr;
        std::optional<ToneRecord> tone;
    };

    void TargetChosen(int row);
    void Apply();
    void Audition();

    MidiLink& link_;
    SynthMemory& memory_;
    const int n_;
    const ToneRecord base_;
    std::optional<SynthMode> mode_;
    std::array<Row, kMaxBlendTargets> rows_{};
    ToneSetCombo* set_ = nullptr;
    PhraseAudition* audition_ = nullptr;
};

} // namespace varnock
