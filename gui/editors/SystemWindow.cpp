/*
 * Lays out the system area's controls: master tune, reverb, nine volume bars, and a panpot with a
 * tone button for each of the eight parts. Controls work directly on the bytes of
 * memory.systemArea and get the matching instrument address, while the tone buttons are given the
 * whole memory and a part index. The Build methods fill the member pointers and arrays that
 * MakeElastic and RefreshAll later walk without null checks, so they must all have run by then.
 * The geometry comes from a few shared constants, which keeps labels and controls aligned.
 */
#include "gui/editors/SystemWindow.h"

#include "core/instrument/InstrumentMemory.h"
#include "core/synth/SynthMemory.h"
#include "gui/controls/ModeCombo.h"
#include "gui/controls/ParamSlider.h"
#include "gui/controls/ToneButton.h"
#include "gui/controls/ValueStatic.h"
#include "gui/widgets/DialogUnits.h"
#include "gui/widgets/EditorLayout.h"
#include "gui/widgets/ElasticFace.h"

namespace varnock {

namespace {

constexpr int kTuneSlider = 600;
constexpr int kTuneText = 601;
constexpr int kReverbList = 400;
constexpr int kReverbTimeSlider = 500;
constexpr int kReverbLevelSlider = 501;
// First of a run of ids, to which the index is added: the bars take 100 to 108, their texts 200 to
// 208 and the panpots 300 to 307. A new id must stay clear of these runs.
constexpr int kVolumeSlider = 100;
constexpr int kVolumeText = 200;
constexpr int kPanpotSlider = 300;
constexpr int kPartNumber = 701;
constexpr int kToneButton = 801;

constexpr ParamSlider::Range kTuneRange{0, 127, 1, 10};
constexpr ParamSlider::Range kReverbStepRange{0, 7, 1, 1};
constexpr ParamSlider::Range kVolumeRange{0, 100, 1, 10, true};
constexpr ParamSlider::Range kPanpotRange{0, 14, 1, 2};

// Dialog-unit layout.
constexpr int kVolumeLeft = 23;
constexpr int kVolumePitch = 21;
constexpr int kBarTop = 40;
constexpr int kPartPitch = 19;
constexpr int kVolumeBarHeight = 130;
constexpr int kPanpotLeft = 304;
constexpr int kPanpotWidth = 96;
// One more than there are parts, which is why volumes and parts are handled in separate loops.
constexpr const char* kVolumeLabels[SystemWindow::kVolumeBars] = {"1", "2", "3", "4", "5",
                                                                  "6", "7", "8", "R"};
constexpr const char* kPartNumbers[kPartCount] = {"1", "2", "3", "4", "5", "6", "7", "8"};

// The offset is the one that indexes systemArea, so a control's address and its byte agree as long
// as both are given the same constant.
SynthAddress SystemAddress(int byte) {
    return AdvanceAddress(kSystemAreaStart, byte);
}

} // namespace

// The decoration is built first so that frames, labels and marks lie beneath the controls, as Qt
// puts later siblings on top. MakeElastic comes after BuildVolumes because it passes on the bars
// made there.
SystemWindow::SystemWindow(QWidget* frame, SynthMemory& memory, MidiLink& link, ProgramState& state)
    : EditorWindow(frame, state, kHelpContext), memory_(memory) {
    setObjectName(QStringLiteral("W_SYSTEM"));
    BuildDecoration();
    BuildMasterTune(link);
    BuildReverb(link);
    BuildVolumes(link);
    BuildParts(link);
    SetEditorSize(this, DialogUnits(this));
    MakeElastic();
    SetSnapshot(std::make_unique<MultiSnapshot>(link, memory));
}

// A larger window makes the volume bars taller and spreads the parts apart.
void SystemWindow::MakeElastic() {
    // In dialog units the band runs from 40 to 40 + 19 * 8 = 192; du.Y turns both ends into
    // pixels. The bars end at 40 + 130 = 170, inside the band.
    const DialogUnits du(this);
    // Down to the last part's row, so that the rows keep even steps.
    auto* face =
        new ElasticFace(this, {{du.Y(kBarTop), du.Y(kBarTop + kPartPitch * kPartCount), 1}});
    for (ParamSlider* bar : volumes_) {
        face->GrowTall(bar);
    }
}

void SystemWindow::BuildMasterTune(MidiLink& link) {
    const DialogUnits du(this);
    std::uint8_t* tune = &memory_.systemArea[kSystemMasterTune];
    // Made before the slider, whose constructor takes it; both are tied to the same byte.
    tuneText_ = new TuneStatic(this, kTuneText, "000");
    tuneText_->setAlignment(Qt::AlignCenter);
    du.Place(tuneText_, 366, 228, 18, 8);
    tuneText_->SetByte(tune);
    tuneSlider_ = new ParamSlider(this, kTuneSlider, link, SystemAddress(kSystemMasterTune), tune,
                                  kTuneRange, tuneText_);
    du.Place(tuneSlider_, 254, 226, 106, 11);
}

void SystemWindow::BuildReverb(MidiLink& link) {
    const DialogUnits du(this);
    reverbMode_ = new ModeCombo(this, kReverbList, link, SystemAddress(kSystemReverbMode),
                                &memory_.systemArea[kSystemReverbMode], WordList::ReverbMode);
    du.Place(reverbMode_, 24, 226, 70, 12);
    // Neither reverb slider is given a value text, unlike the tune and volume sliders.
    reverbTime_ = new ParamSlider(this, kReverbTimeSlider, link, SystemAddress(kSystemReverbTime),
                                  &memory_.systemArea[kSystemReverbTime], kReverbStepRange);
    du.Place(reverbTime_, 124, 216, 77, 11);
    reverbLevel_ =
        new ParamSlider(this, kReverbLevelSlider, link, SystemAddress(kSystemReverbLevel),
                        &memory_.systemArea[kSystemReverbLevel], kReverbStepRange);
    du.Place(reverbLevel_, 124, 234, 77, 11);
}

void SystemWindow::BuildVolumes(MidiLink& link) {
    const DialogUnits du(this);
    for (int i = 0; i < kVolumeBars; ++i) {
        const int x = kVolumeLeft + kVolumePitch * i;
        // The volumes are consecutive bytes in the order of the labels, so bar 8, "R", uses
        // kSystemVolume + 8.
        std::uint8_t* volume = &memory_.systemArea[kSystemVolume + i];
        volumeTexts_[i] = new NumberStatic(this, kVolumeText + i, 0, "000");
        volumeTexts_[i]->setAlignment(Qt::AlignCenter);
        // The text is as wide as the pitch, 21, so neighbours touch without overlapping. Starting
        // 6 left of the bar centres it: -6 + 10.5 = 4.5, the middle of a bar 9 wide.
        du.Place(volumeTexts_[i], x - 6, 29, 21, 8);
        volumeTexts_[i]->SetByte(volume);
        volumes_[i] =
            new ParamSlider(this, kVolumeSlider + i, link, SystemAddress(kSystemVolume + i), volume,
                            kVolumeRange, volumeTexts_[i], Qt::Vertical);
        du.Place(volumes_[i], x, kBarTop, 9, kVolumeBarHeight);
    }
}

void SystemWindow::BuildParts(MidiLink& link) {
    const DialogUnits du(this);
    for (int i = 0; i < kPartCount; ++i) {
        // Panpot, tone button and the number from BuildDecoration share this y, so they form one
        // row per part; the last one is at 40 + 19 * 7 = 173.
        const int y = kBarTop + kPartPitch * i;
        panpots_[i] =
            new ParamSlider(this, kPanpotSlider + i, link, SystemAddress(kSystemPanpot + i),
                            &memory_.systemArea[kSystemPanpot + i], kPanpotRange);
        du.Place(panpots_[i], kPanpotLeft, y, kPanpotWidth, 12);
        // The loop index is passed as the part whose tone the button stands for.
        toneButtons_[i] = new ToneButton(this, kToneButton + i, link, memory_, i, "Tone");
        du.Place(toneButtons_[i], 238, y, 54, 12);
    }
}

void SystemWindow::BuildDecoration() {
    const DialogUnits du(this);
    AddGroup(this, du, "V O L U M E", 10, 12, 200, 182);
    AddGroup(this, du, "P A N P O T", 218, 12, 196, 182);
    AddGroup(this, du, "R E V E R B", 10, 202, 200, 52);
    AddGroup(this, du, "M A S T E R   T U N E", 218, 202, 196, 52);
    for (int i = 0; i < kVolumeBars; ++i) {
        // The offset -4 centres a label 17 wide on its bar: -4 + 8.5 = 4.5.
        AddLabel(this, du, kVolumeLabels[i], kVolumeLeft + kVolumePitch * i - 4, 174, 17, 8,
                 Qt::AlignCenter);
    }
    for (int i = 0; i < kPartCount; ++i) {
        auto* number = AddLabel(this, du, kPartNumbers[i], 226, kBarTop + kPartPitch * i, 10, 12,
                                Qt::AlignCenter);
        number->setObjectName(QString::number(kPartNumber + i));
    }
    AddLabel(this, du, "L", kPanpotLeft, 29, 8, 8);
    AddLabel(this, du, "R", kPanpotLeft + kPanpotWidth - 8, 29, 8, 8, Qt::AlignRight);
    // Bottom of the last row: 40 + 19 * 7 + 12 = 185. The marks start 5 above the first row and
    // are 185 - 40 + 10 = 155 long, so they also reach 5 below the last.
    const int lastBottom = kBarTop + kPartPitch * (kPartCount - 1) + 12;
    // The panpots span 304 to 400, which puts the marks at 316, 352 and 388: the middle, and 12 in
    // from either end.
    for (int mark :
         {kPanpotLeft + 12, kPanpotLeft + kPanpotWidth / 2, kPanpotLeft + kPanpotWidth - 12}) {
        AddMark(this, du, mark, kBarTop - 5, lastBottom - kBarTop + 10);
    }
    AddLabel(this, du, "Time", 100, 217, 24, 10);
    AddLabel(this, du, "Level", 100, 235, 24, 10);
    AddLabel(this, du, "Hz", 386, 228, 14, 8);
}

// Needed after the system area changes by a route other than these controls. The tune and volume
// texts are not refreshed separately here; their sliders were given them when they were built.
void SystemWindow::RefreshAll() {
    tuneSlider_->Refresh();
    reverbMode_->Refresh();
    reverbTime_->Refresh();
    reverbLevel_->Refresh();
    for (ParamSlider* volume : volumes_) {
        volume->Refresh();
    }
    for (int i = 0; i < kPartCount; ++i) {
        panpots_[i]->Refresh();
        toneButtons_[i]->Refresh();
    }
}

} // namespace varnock
