/*
 * Builds the patch editor over the bytes of memory.patchTemp. Each slider, combo and name field
 * gets both a pointer to its byte and the matching instrument address, so the window itself holds
 * no copy of the values. Parameters that exist per side are laid out by tables indexed with 0 for
 * lower and 1 for upper, and the same index picks the byte. RefreshAll makes the controls show the
 * memory again after it has changed by another route. The memory, link and state are held by
 * reference and must outlive the window.
 */
#include "gui/editors/PatchWindow.h"

#include <QPushButton>

#include "core/instrument/InstrumentMemory.h"
#include "core/midi/MemoryTransfer.h"
#include "core/midi/MidiLink.h"
#include "core/sound/EditorSound.h"
#include "core/synth/SynthMemory.h"
#include "gui/controls/ModeCombo.h"
#include "gui/controls/NameEdit.h"
#include "gui/controls/ParamSlider.h"
#include "gui/controls/ToneButton.h"
#include "gui/controls/ValueStatic.h"
#include "gui/dialogs/SavePatchDialog.h"
#include "gui/dialogs/SelectPatchDialog.h"
#include "gui/state/CommandIds.h"
#include "gui/state/RenderToFile.h"
#include "gui/widgets/DialogUnits.h"
#include "gui/widgets/EditorLayout.h"
#include "gui/widgets/ElasticFace.h"

namespace varnock {

namespace {

constexpr int kNameEdit = 101;
constexpr int kChangeButton = 1;
constexpr const char* kChangeCaption = "Change...";
constexpr int kKeyModeList = 1101;
constexpr int kReverbModeList = 801;
constexpr int kSideBase[2] = {400, 600}; // tone button; sliders + 1..5; texts + 101..105
// Lower comes first, as in the other two-entry tables here; the side index is also added to the
// parameter's byte, so the order cannot be changed in one place alone.
constexpr int kSideToneTemp[2] = {kLowerToneTemp, kUpperToneTemp};
constexpr int kSideTextOffset = 100;

// One slider of the window and the text that shows its value.
struct SliderRow {
    // Offset into patchTemp and, equally, from kPatchTempStart; one number serves the memory and
    // the instrument address.
    int byte;
    ParamSlider::Range range;
    ValueText text;
    // Handed to the value text together with the byte. For Key Shift, -24 puts the middle of the
    // range 0 to 48 at zero: 24 - 24 = 0. Fine Tune does the same with -50 on 0 to 100.
    int textOffset;
};

constexpr SliderRow kVolumeRow{kPatchLevel, {0, 100, 1, 10}, ValueText::Number, 0};
constexpr SliderRow kBalanceRow{kPatchBalance, {0, 100, 1, 10}, ValueText::Number, 0};
constexpr SliderRow kSplitRow{kPatchSplitPoint, {0, 61, 1, 12}, ValueText::Note, 12};
constexpr SliderRow kReverbTimeRow{kPatchReverbTime, {0, 7, 1, 1}, ValueText::Number, 1};
constexpr SliderRow kReverbLevelRow{kPatchReverbLevel, {0, 7, 1, 1}, ValueText::Number, 0};

// Per side, the lower byte; the upper one follows it.
constexpr SliderRow kSideSliderRows[PatchWindow::kSideRows] = {
    {kPatchKeyShift, {0, 48, 1, 2}, ValueText::Number, -24},
    {kPatchFineTune, {0, 100, 1, 10}, ValueText::Number, -50},
    {kPatchBenderRange, {0, 24, 1, 2}, ValueText::Number, 0},
    {kPatchAssignMode, {0, 3, 1, 1}, ValueText::AssignMode, 0},
    {kPatchReverbSwitch, {0, 1, 1, 1}, ValueText::OffOn, 0},
};
constexpr const char* kSideRowLabels[PatchWindow::kSideRows] = {
    "Key Shift", "Fine Tune", "Bender Range", "Assign Mode", "Reverb Switch"};
constexpr const char* kSideInitialTexts[2][PatchWindow::kSideRows] = {
    {"L1", "L2", "L3", "L4", "L5"}, {"u1", "u2", "u3", "u4", "u5"}};

// Dialog-unit layout of the two sides.
constexpr int kSliderWidth = 86;
constexpr int kSliderHeight = 9;
constexpr int kTextWidth = 30;
// The sides mirror each other: the lower value text stands left of its slider (24 to 54, slider
// from 62), the upper one right of it (slider to 361, text from 365). That frees the middle for
// one shared column of row labels.
constexpr int kSideSliderX[2] = {62, 275};
constexpr int kSideTextX[2] = {24, 365};
constexpr int kRowTop = 196;
constexpr int kRowPitch = 16;

// Takes the same offset that indexes patchTemp, which keeps a control's address and its byte in
// step.
SynthAddress PatchAddress(int byte) {
    return AdvanceAddress(kPatchTempStart, byte);
}

struct Placement {
    int sliderX;
    int textX;
    int y;
};

// side shifts the byte: the upper side's byte follows the lower one's.
ParamSlider* AddSliderRow(QWidget* window, MidiLink& link, SynthMemory& memory,
                          const SliderRow& row, int side, int sliderId, int textId,
                          const char* initialText, const Placement& at) {
    const DialogUnits du(window);
    // The parameters without sides pass 0 and use their byte as it is. For Fine Tune, side 1 gives
    // kPatchFineTune + 1, the upper side's byte.
    const int byte = row.byte + side;
    // The text is made before the slider because the slider's constructor takes it. Both point at
    // the same byte.
    ValueStatic* text = MakeValueStatic(window, row.text, textId, row.textOffset, initialText);
    text->setAlignment(Qt::AlignCenter);
    du.Place(text, at.textX, at.y, kTextWidth, kSliderHeight);
    text->SetByte(&memory.patchTemp[byte]);
    auto* slider = new ParamSlider(window, sliderId, link, PatchAddress(byte),
                                   &memory.patchTemp[byte], row.range, text);
    du.Place(slider, at.sliderX, at.y, kSliderWidth, kSliderHeight);
    return slider;
}

} // namespace

// The order of the steps counts. Qt stacks later siblings on top, so the labels and group frames
// are built first and lie beneath the controls. The size has to be set before ElasticFace is made,
// as height() gives the extent of its one stretch band.
PatchWindow::PatchWindow(QWidget* frame, SynthMemory& memory, MidiLink& link, ProgramState& state)
    : EditorWindow(frame, state, kHelpContext), memory_(memory), link_(link), state_(state) {
    setObjectName(QStringLiteral("W_PATCH"));
    BuildDecoration();
    BuildCommon(link, state);
    BuildSide(link, 0);
    BuildSide(link, 1);
    SetEditorSize(this, DialogUnits(this));
    // A larger window spreads the face evenly over it.
    new ElasticFace(this, {{0, height(), 1}});
    ShowUnread(Unread());
    SetSnapshot(std::make_unique<PerformanceSnapshot>(link, memory));
}

void PatchWindow::BuildCommon(MidiLink& link, ProgramState& state) {
    const DialogUnits du(this);
    // The unread state is passed as a function and not as a value, so the name field can ask for
    // it as it stands at that moment.
    name_ =
        new NameEdit(this, kNameEdit, link, state, PatchAddress(kPatchName),
                     &memory_.patchTemp[kPatchName], kPatchNameLength, [this] { return Unread(); });
    du.Place(name_, 40, 12, 70, 14);
    auto* change = new QPushButton(QString::fromLatin1(kChangeCaption), this);
    change->setObjectName(QString::number(kChangeButton));
    du.Place(change, 120, 12, 64, 14);
    connect(change, &QPushButton::clicked, this, [this, &link, &state] {
        SelectPatchDialog dialog(this, state, link, memory_);
        dialog.exec();
    });
    auto* render = new QPushButton(QString::fromLatin1(kRenderText), this);
    render->setObjectName(QStringLiteral("render"));
    du.Place(render, 190, 12, 64, 14);
    // The sound is built from memory_ at the click, so it contains edits that have not been stored
    // in a patch memory.
    connect(render, &QPushButton::clicked, this,
            [this, &link] { RenderToFile(this, link.prompter, PatchSound(memory_)); });
    // The three placement numbers are slider x, text x and y. A slider at 90 is 86 wide and ends
    // at 176, which leaves 4 units before the text at 180.
    splitPoint_ = AddSliderRow(this, link, memory_, kSplitRow, 0, 201, 301, "sp", {90, 180, 128});
    balance_ = AddSliderRow(this, link, memory_, kBalanceRow, 0, 202, 302, "ba", {90, 180, 106});
    volume_ = AddSliderRow(this, link, memory_, kVolumeRow, 0, 203, 303, "vo", {90, 180, 46});
    keyMode_ = new ModeCombo(this, kKeyModeList, link, PatchAddress(kPatchKeyMode),
                             &memory_.patchTemp[kPatchKeyMode], WordList::KeyMode);
    du.Place(keyMode_, 90, 76, 98, 14);
    reverbMode_ = new ModeCombo(this, kReverbModeList, link, PatchAddress(kPatchReverbMode),
                                &memory_.patchTemp[kPatchReverbMode], WordList::ReverbMode);
    du.Place(reverbMode_, 266, 60, 100, 14);
    reverbTime_ =
        AddSliderRow(this, link, memory_, kReverbTimeRow, 0, 901, 1001, "RT", {265, 355, 86});
    reverbLevel_ =
        AddSliderRow(this, link, memory_, kReverbLevelRow, 0, 902, 1002, "RL", {265, 355, 106});
}

// The side index chooses ids, positions, initial texts and the tone area, and AddSliderRow adds it
// to the byte.
void PatchWindow::BuildSide(MidiLink& link, int side) {
    const DialogUnits du(this);
    const int base = kSideBase[side];
    Side& s = sides_[side];
    s.tone = new ToneButton(this, base, link, memory_, kSideToneTemp[side],
                            side == 0 ? "Lower Tone" : "Upper Tone");
    s.tone->SetRole(side == 0 ? QStringLiteral("Lower tone") : QStringLiteral("Upper tone"));
    s.tone->setAlignment(Qt::AlignCenter);
    du.Place(s.tone, side == 0 ? 76 : 289, 174, 58, 12);
    for (int r = 0; r < kSideRows; ++r) {
        const Placement at{kSideSliderX[side], kSideTextX[side], kRowTop + kRowPitch * r};
        // Row 1, Fine Tune, gets slider 402 and text 502 on the lower side, 602 and 702 on the
        // upper. Row 2 lies at y = 196 + 2 * 16 = 228.
        s.sliders[r] = AddSliderRow(this, link, memory_, kSideSliderRows[r], side, base + 1 + r,
                                    base + kSideTextOffset + 1 + r, kSideInitialTexts[side][r], at);
    }
}

void PatchWindow::BuildDecoration() {
    const DialogUnits du(this);
    AddLabel(this, du, "Volume", 40, 45, 48, 10);
    AddLabel(this, du, "Key Mode", 40, 78, 48, 10);
    AddLabel(this, du, "Balance", 40, 105, 48, 10);
    AddLabel(this, du, "L", 90, 97, 8, 8);
    AddLabel(this, du, "U", 168, 97, 8, 8, Qt::AlignRight | Qt::AlignVCenter);
    AddLabel(this, du, "Split Point", 40, 127, 48, 10);
    AddGroup(this, du, "REVERB", 228, 40, 184, 86);
    AddLabel(this, du, "Mode", 238, 62, 26, 10);
    AddLabel(this, du, "Time", 238, 85, 26, 10);
    AddLabel(this, du, "Level", 238, 105, 26, 10);
    AddGroup(this, du, "LOWER", 14, 160, 142, 118);
    AddGroup(this, du, "UPPER", 268, 160, 142, 118);
    for (int r = 0; r < kSideRows; ++r) {
        // One label serves both sides: the column from 158 to 266 fits between the LOWER frame,
        // which ends at 156, and the UPPER frame, which starts at 268.
        AddLabel(this, du, kSideRowLabels[r], 158, kRowTop + kRowPitch * r - 1, 108, 10,
                 Qt::AlignCenter);
    }
}

QString PatchWindow::TypedName() const {
    return name_->text();
}

// The result tells whether the command belonged to this window, not whether a patch was stored: it
// is true even if the user cancels the dialog.
bool PatchWindow::EditorCommand(int command) {
    if (command != CommandId::kStorePatch) {
        return false;
    }
    SavePatchDialog dialog(this, state_, memory_, link_, TypedName());
    dialog.exec();
    return true;
}

bool PatchWindow::Unread() const {
    // unreadAreas is a set of bits; other areas that are still unread do not count here.
    return (link_.unreadAreas & ReadPatchTemp) != 0;
}

// The controls are listed by hand, so a new one needs its own line here or it would go on showing
// the old value. The value texts have no call of their own: the window keeps no pointer to them,
// only to the sliders they were given to.
void PatchWindow::RefreshAll() {
    ShowUnread(Unread());
    name_->Refresh();
    splitPoint_->Refresh();
    balance_->Refresh();
    volume_->Refresh();
    keyMode_->Refresh();
    reverbMode_->Refresh();
    reverbTime_->Refresh();
    reverbLevel_->Refresh();
    for (Side& side : sides_) {
        side.tone->Refresh();
        for (ParamSlider* slider : side.sliders) {
            slider->Refresh();
        }
    }
}

} // namespace varnock
