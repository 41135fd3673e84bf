/*
 * Lays out a grid of eight part rows over six sliders that the rows share, and moves those sliders
 * from row to row. The constructor builds the rows before the sliders, because each slider is
 * created with a text of the first row. A radio click, or the selection posted at the end of
 * construction, goes through SelectPart to Bind, which gives every slider the address, memory byte
 * and text of the chosen part. Rows and sliders work on the same SynthMemory, which must outlive
 * the window. RefreshAll redraws them when that memory has changed.
 */
#include "gui/editors/TimbreWindow.h"

#include <QButtonGroup>
#include <QFrame>
#include <QRadioButton>
#include <QTimer>

#include "core/instrument/InstrumentMemory.h"
#include "core/synth/SynthMemory.h"
#include "gui/controls/ParamSlider.h"
#include "gui/controls/ToneButton.h"
#include "gui/controls/ValueStatic.h"
#include "gui/dialogs/SaveTimbreDialog.h"
#include "gui/state/CommandIds.h"
#include "gui/widgets/DialogUnits.h"
#include "gui/widgets/EditorLayout.h"
#include "gui/widgets/ElasticFace.h"

namespace varnock {

namespace {

constexpr int kRadioGroup = 200;
constexpr int kToneButton = 101;
constexpr int kTimbreText = 1101; // + 100 q + column
constexpr int kRowTextStride = 100;
constexpr int kReserveText = 401;
constexpr int kFirstSlider = 301;
constexpr int kPartsPerCommandDecade = 10;

// One timbre column: which byte of the part it edits, the slider's range and how the text shows
// the byte. For Number columns textOffset must equal the range's minimum, or slider and text
// disagree: a key shift byte of 30 reads 30 - 24 = 6.
struct Column {
    int byte;
    ParamSlider::Range range;
    ValueText text;
    int textOffset;
    const char* initialPrefix;
};

// The slider ranges run from 0 to maximum - minimum; the minimum offsets the text.
constexpr Column kColumns[TimbreWindow::kTimbreColumns] = {
    {kTimbreKeyShift, {-24, 24, 1, 2}, ValueText::Number, -24, "ks"},
    {kTimbreFineTune, {-50, 50, 1, 10}, ValueText::Number, -50, "ft"},
    {kTimbreBenderRange, {0, 24, 1, 2}, ValueText::Number, 0, "br"},
    {kTimbreAssignMode, {0, 3, 1, 1}, ValueText::AssignMode, 0, "am"},
    {kTimbreReverbSwitch, {0, 1, 1, 1}, ValueText::OffOn, 0, "rs"},
};
constexpr ParamSlider::Range kReserveRange{0, 32, 1, 1};

// Dialog-unit layout: each shared slider sits under its column, and the
// column's texts and heading are centred on it.
struct SliderPlace {
    int x;
    int y;
    int width;
};
// Neighbouring sliders overlap in x (86 to 166 and 132 to 212), so they alternate between two
// heights, 180 and 196. The last row of texts ends at 40 + 16 * 7 + 10 = 162, above both.
constexpr SliderPlace kSliderPlaces[TimbreWindow::kSharedSliders] = {
    {86, 180, 80}, {132, 196, 80}, {190, 180, 80}, {238, 196, 80}, {296, 180, 74}, {338, 196, 80}};
constexpr const char* kHeadings[TimbreWindow::kSharedSliders] = {
    "KEY SHIFT", "FINE TUNE", "BENDER RANGE", "ASSIGN MODE", "REVERB", "RESERVE"};
constexpr const char* kRadioTexts[kPartCount] = {"1", "2", "3", "4", "5", "6", "7", "8"};
constexpr int kSliderHeight = 9;
constexpr int kRowTop = 40;
constexpr int kRowPitch = 16;
constexpr int kRowHeight = 10;
constexpr int kTextWidth = 36;
constexpr int kHeadingWidth = 46;

// Column 0 gives 86 + 80 / 2 = 126, so its 36-unit text starts at 108. Moving a slider therefore
// moves its texts and heading too.
int ColumnCentre(int column) {
    return kSliderPlaces[column].x + kSliderPlaces[column].width / 2;
}
int RowY(int part) {
    return kRowTop + kRowPitch * part;
}

SynthAddress TimbreAddress(int part, int byte) {
    return AdvanceAddress(TimbreTempAddress(part), byte);
}
// The reserves are not part of a part's timbre: they lie side by side in the system area, one byte
// per part.
SynthAddress ReserveAddress(int part) {
    return AdvanceAddress(kSystemAreaStart, kSystemPartialReserve + part);
}

} // namespace

// An out-of-range part is ignored by SelectPart, which leaves the sliders on the first part.
TimbreWindow::TimbreWindow(QWidget* frame, SynthMemory& memory, MidiLink& link, ProgramState& state,
                           int part)
    : EditorWindow(frame, state, kHelpContext), memory_(memory), link_(link), state_(state),
      currentPart_(part) {
    setObjectName(QStringLiteral("W_TIMBRE"));
    // Comes first because Qt stacks later siblings on top; built after the rows, the filled bars
    // would cover their controls.
    BuildDecoration();
    radios_ = new QButtonGroup(this);
    radios_->setObjectName(QString::number(kRadioGroup));
    // In an exclusive group Qt refuses to untick the ticked button, and SelectPart has to do just
    // that.
    radios_->setExclusive(false);
    for (int q = 0; q < kPartCount; ++q) {
        BuildRow(link, q);
    }
    BuildSliders(link);
    connect(radios_, &QButtonGroup::idClicked, this, &TimbreWindow::SelectPart);
    // Must precede the ElasticFace, which is given the height() set here.
    SetEditorSize(this, DialogUnits(this));
    // A larger window spreads the face evenly over it.
    new ElasticFace(this, {{0, height(), 1}});
    SetSnapshot(std::make_unique<MultiSnapshot>(link, memory));
    // As a posted message: part n is selected before the user can act.
    QTimer::singleShot(0, this, [this] { SelectPart(kFirstPartRadio + currentPart_); });
}

void TimbreWindow::BuildRow(MidiLink& link, int q) {
    const DialogUnits du(this);
    Row& row = rows_[q];
    row.tone = new ToneButton(this, kToneButton + q, link, memory_, q);
    du.Place(row.tone, 34, RowY(q), 48, kRowHeight);
    for (int c = 0; c < kTimbreColumns; ++c) {
        const Column& column = kColumns[c];
        const std::string initial = column.initialPrefix + std::to_string(q + 1);
        // Ids step by 100 per row and 1 per column: q = 2, c = 1 gives 1101 + 200 + 1 = 1302.
        row.texts[c] = MakeValueStatic(this, column.text, kTimbreText + kRowTextStride * q + c,
                                       column.textOffset, initial.c_str());
        row.texts[c]->setAlignment(Qt::AlignCenter);
        du.Place(row.texts[c], ColumnCentre(c) - kTextWidth / 2, RowY(q), kTextWidth, kRowHeight);
        // Hands over the byte's address, not its value, so a later Refresh needs no argument.
        row.texts[c]->SetByte(&memory_.partTimbres[q].bytes[column.byte]);
    }
    const std::string initial = "r" + std::to_string(q + 1);
    row.reserve = new NumberStatic(this, kReserveText + q, 0, initial.c_str());
    row.reserve->setAlignment(Qt::AlignCenter);
    du.Place(row.reserve, ColumnCentre(kTimbreColumns) - kTextWidth / 2, RowY(q), kTextWidth,
             kRowHeight);
    row.reserve->SetByte(&memory_.systemArea[kSystemPartialReserve + q]);
    row.radio = new QRadioButton(QString::fromLatin1(kRadioTexts[q]), this);
    row.radio->setObjectName(QString::number(kFirstPartRadio + q));
    row.radio->setAutoExclusive(false);
    du.Place(row.radio, 12, RowY(q), 20, kRowHeight);
    radios_->addButton(row.radio, kFirstPartRadio + q);
}

void TimbreWindow::BuildSliders(MidiLink& link) {
    const DialogUnits du(this);
    // Bound to part 1 for now; the posted selection moves them to the part asked for.
    for (int c = 0; c < kSharedSliders; ++c) {
        // The sixth slider has no entry in kColumns, which holds five, so each choice below must
        // test this before indexing the table.
        const bool reserve = c == kTimbreColumns;
        std::uint8_t* byte = reserve ? &memory_.systemArea[kSystemPartialReserve]
                                     : &memory_.partTimbres[0].bytes[kColumns[c].byte];
        const SynthAddress address =
            reserve ? ReserveAddress(0) : TimbreAddress(0, kColumns[c].byte);
        ValueStatic* text = reserve ? rows_[0].reserve : rows_[0].texts[c];
        sliders_[c] = new ParamSlider(this, kFirstSlider + c, link, address, byte,
                                      reserve ? kReserveRange : kColumns[c].range, text);
        const SliderPlace& at = kSliderPlaces[c];
        du.Place(sliders_[c], at.x, at.y, at.width, kSliderHeight);
    }
}

void TimbreWindow::BuildDecoration() {
    const DialogUnits du(this);
    for (int q = 0; q < kPartCount; ++q) {
        auto* bar = new QFrame(this);
        bar->setFrameShape(QFrame::Panel);
        bar->setFrameShadow(QFrame::Sunken);
        bar->setAutoFillBackground(true);
        // Starts from the bar's own palette, so the stripe is a slightly darker shade of whatever
        // window colour is in force.
        QPalette shade = bar->palette();
        shade.setColor(QPalette::Window, shade.color(QPalette::Window).darker(108));
        bar->setPalette(shade);
        // Bars are 14 units high at a pitch of 16, which leaves a gap of 2 between rows.
        bar->setGeometry(du.Rect(8, RowY(q) - 2, 409, kRowHeight + 4));
    }
    AddLabel(this, du, "TONE", 34, 20, 48, 16, Qt::AlignHCenter | Qt::AlignBottom);
    for (int c = 0; c < kSharedSliders; ++c) {
        QLabel* heading = AddLabel(this, du, kHeadings[c], ColumnCentre(c) - kHeadingWidth / 2, 20,
                                   kHeadingWidth, 16, Qt::AlignHCenter | Qt::AlignBottom);
        heading->setWordWrap(true);
    }
}

void TimbreWindow::SelectPart(int command) {
    if (command < kFirstPartRadio || command >= kFirstPartRadio + kPartCount) {
        return;
    }
    // Radio ids start at 201, so 205 gives 204 % 10 = 4, the fifth part. This holds only while the
    // first id is one above a multiple of ten and there are at most ten parts.
    const int q = (command - 1) % kPartsPerCommandDecade;
    for (const Row& row : rows_) {
        if (row.radio->isChecked()) {
            row.radio->setChecked(false);
            break;
        }
    }
    currentPart_ = q;
    // Also ticks the radio again when the user clicks the one already ticked, since a click in a
    // non-exclusive group toggles it. setChecked does not emit idClicked, so this does not call
    // SelectPart again.
    rows_[q].radio->setChecked(true);
    Bind(q);
}

// The address and the pointer passed to each Rebind must name the same parameter of the same part;
// change one and the other has to follow.
void TimbreWindow::Bind(int q) {
    for (int c = 0; c < kTimbreColumns; ++c) {
        const int byte = kColumns[c].byte;
        sliders_[c]->Rebind(TimbreAddress(q, byte), &memory_.partTimbres[q].bytes[byte],
                            rows_[q].texts[c]);
    }
    // The reserve slider comes after the loop because its byte and address are in the system area,
    // not in the part's timbre.
    sliders_[kTimbreColumns]->Rebind(
        ReserveAddress(q), &memory_.systemArea[kSystemPartialReserve + q], rows_[q].reserve);
}

int TimbreWindow::CheckedPart() const {
    for (int q = 0; q < kPartCount; ++q) {
        if (rows_[q].radio->isChecked()) {
            return q;
        }
    }
    return -1;
}

// Returns whether the command was handled. Store counts as handled even if no radio is ticked,
// when no dialog opens.
bool TimbreWindow::EditorCommand(int command) {
    if (command != CommandId::kStoreTimbre) {
        return false;
    }
    if (const int part = CheckedPart(); part >= 0) {
        // exec() blocks here until the dialog closes, so the part stays the one read before it
        // opened.
        SaveTimbreDialog dialog(this, state_, memory_, link_, part);
        dialog.exec();
    }
    return true;
}

// Covers every row, not just the selected one, and leaves the sliders bound as they are.
void TimbreWindow::RefreshAll() {
    for (const Row& row : rows_) {
        row.tone->Refresh();
        for (ValueStatic* text : row.texts) {
            text->Refresh();
        }
        row.reserve->Refresh();
    }
    for (ParamSlider* slider : sliders_) {
        slider->Refresh();
    }
}

} // namespace varnock
