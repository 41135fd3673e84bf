/*
 * Edits one tone of the synth's memory in place. The controls are bound to bytes of that record,
 * so a value changed by hand goes from control to record and device, and the views that depend on
 * it are repainted here. One upper grid serves the four partials and is rebound when another is
 * picked, while the four sliders are rebound when a parameter is picked. Commands that rewrite
 * many bytes put the result into the same record, send it where needed and then refresh the whole
 * window. The build steps must finish before a parameter is selected, since selecting touches
 * sliders, name and range.
 */
#include "gui/toneedit/ToneEditWindow.h"

#include <QCheckBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>

#include "core/midi/Clock.h"
#include "core/midi/MemoryTransfer.h"
#include "core/midi/MidiLink.h"
#include "core/midi/RequestData.h"
#include "core/sound/EditorSound.h"
#include "core/synth/SynthMemory.h"
#include "core/tone/ChangedRuns.h"
#include "core/tone/PartialClipboard.h"
#include "core/tone/ToneBlend.h"
#include "core/tone/ToneMutation.h"
#include "core/tone/ToneParameterTable.h"
#include "gui/controls/EnvModeButton.h"
#include "gui/controls/MuteCheckbox.h"
#include "gui/controls/NameEdit.h"
#include "gui/controls/ValueStatic.h"
#include "gui/state/CommandIds.h"
#include "gui/state/ProgramState.h"
#include "gui/state/RenderToFile.h"
#include "gui/state/ToneSetSettings.h"
#include "gui/toneedit/BlendDialog.h"
#include "gui/toneedit/EnvControl.h"
#include "gui/toneedit/HillClimberDialog.h"
#include "gui/toneedit/MorphDialog.h"
#include "gui/toneedit/MutateOptionsDialog.h"
#include "gui/toneedit/ParamNameStatic.h"
#include "gui/toneedit/ParameterSetsDialog.h"
#include "gui/toneedit/PartialSlider.h"
#include "gui/toneedit/SelectPcmWaveDialog.h"
#include "gui/toneedit/SelectStructureDialog.h"
#include "gui/toneedit/SingleSelect.h"
#include "gui/toneedit/StructureControl.h"
#include "gui/toneedit/WaveOrPcmButton.h"
#include "gui/widgets/DialogUnits.h"
#include "gui/widgets/EditorLayout.h"
#include "gui/widgets/ElasticFace.h"

namespace varnock {

namespace {

constexpr int kNameEdit = 201;
constexpr int kStructure = 301;
constexpr int kEnvModeButtonId = 101;
constexpr int kUpperLabel = 1201;
constexpr int kUpperValue = 1401;
constexpr int kParameterBox = 501;
constexpr int kRangeBox = 502;
constexpr int kLinkBox = 601;
constexpr int kSlider = 701;
constexpr int kSliderValue = 801;
constexpr int kPitchGraph = 1501;
constexpr int kTvaGraph = 1601;
constexpr int kTvfGraph = 1701;
constexpr int kTitle = 401;
constexpr int kMuteBox = 1001;
constexpr int kWaveButton = 1101;
// Lower labels and values use the same two-part offset, so adding kLowerValue - kLowerLabel turns
// one into the other. Partial index 2, parameter index 4 gives label 2305 and value 3305.
constexpr int kLowerLabel = 2101; // + 100 p + index
constexpr int kLowerValue = 3101;
// Larger than the number of parameters in either group, so an index comes back from an id by
// modulo 100 without running into the next partial.
constexpr int kPartialIdStride = 100;
// Upper labels end at 1244 and lower ones start at 2101, so a single comparison with this bound
// tells the groups apart.
constexpr int kLowerLabelsEnd = 2000; // upper labels lie below
constexpr int kLowerCount = kToneParameterCount - kUpperParameterCount;
constexpr int kPartialFrameStride = 100;

constexpr const char* kTitleText = "Tone ";
constexpr const char* kEditMenuText = "&Edit";
constexpr const char* kCopyFromText = "&Copy From";
constexpr const char* kPasteToText = "&Paste To";
constexpr const char* kMutateText = "&Mutate";
constexpr const char* kDesignMenuText = "&Design";
constexpr const char* kMorphText = "&Morph...";
constexpr const char* kHillClimberText = "&Hill Climber...";
constexpr const char* kBlendText = "&Blend...";
constexpr const char* kNudgeTowardMenuText = "Nudge 10 % &Toward";
constexpr const char* kNudgeAwayMenuText = "Nudge 10 % &Away";
constexpr const char* kNudgeTowardText = "Toward Part &%1";
constexpr const char* kNudgeAwayText = "Away from Part &%1";
constexpr const char* kMutateOptionsText = "Mutate &Options...";
constexpr const char* kParameterSetsText = "Parameter &Sets...";
constexpr const char* kPartialItems[kPartialCount] = {"Partial 1", "Partial 2", "Partial 3",
                                                      "Partial 4"};
// The first partial carries the marker from the start; SelectPartial moves it afterwards.
constexpr const char* kTitleTexts[kPartialCount] = {"< 1 >", "2", "3", "4"};
constexpr const char* kSliderValueTexts[kPartialCount] = {"v1", "v2", "v3", "v4"};

// Indexed by parameter table entry, so the order must match both that table and the entry ranges
// in kGridColumns. The bare digits continue the label above them.
constexpr const char* kUpperLabels[kUpperParameterCount] = {
    "Time 1",  "     2",  "     3",  "     4",  "Level 0",  "     1", "     2",    "End Lvl",
    "Env Dep", "Env VS",  "Env KF",  "Width",   "Width VS", "Level",  "Velo Sens", "BiasPt1",
    "BiasLv1", "BiasPt2", "BiasLv2", "Env tKF", "Env tVF",  "Time 1", "     2",    "     3",
    "     4",  "Level 1", "     2",  "Sus Lvl", "Cutoff",   "Reso",   "Freq KF",   "Bias Pt",
    "Bias Lv", "Env Dep", "Env VS",  "Env dKF", "Time 1",   "     2", "     3",    "     4",
    "Level 1", "     2",  "Sus Lvl", "Env tKF"};
constexpr const char* kLowerLabels[kLowerCount] = {"Pitch",   "Fine",     "KF",    "LFO Rt",
                                                   "LFO Dep", "Mod Sens", "PitchB"};
// Shown only until BuildLowerRow binds the value to its byte and refreshes it.
constexpr const char* kLowerInitial[kLowerCount] = {"C#5", "-50", "-1/4", "63", "100", "58", "Off"};

// The upper grid's columns; the pulse column keeps rows of its own.
struct GridColumn {
    // Positions are in dialog units; first and last are table entries, both inclusive, and
    // together the columns cover 0 to 43 without a gap.
    int x;
    int first;
    int last;
};
constexpr GridColumn kGridColumns[] = {{68, 0, 7},    {128, 8, 12},  {188, 13, 20},
                                       {248, 21, 27}, {308, 28, 35}, {368, 36, 43}};
constexpr int kGridRows[] = {14, 23, 32, 41, 50, 59, 68, 77};
// The jump from 36 to 64 moves entries 11 and 12 out of the untitled group (12 to 52) into the
// PULSE group, which starts at 52.
constexpr int kPulseRows[] = {16, 26, 36, 64, 74};
constexpr int kPulseColumnX = 128;
constexpr int kLabelWidth = 30;
constexpr int kGridValueWidth = 20;
constexpr int kTextHeight = 8;
constexpr int kGridTextGap = 2; // between a label and its value

// A partial's own block: three rows of pitch and LFO parameters (entries 44
// + first to 44 + last), spread over the frame as their texts need.
struct LowerRow {
    int y;
    int first;
    int last;
};
constexpr LowerRow kLowerRows[] = {{256, 0, 2}, {268, 3, 4}, {280, 5, 6}};
constexpr int kFrameWidth = 92;
constexpr int kFrameMargin = 1;
constexpr int kLowerTextGap = 1; // the rows are full: what is left spaces the pairs

struct Place {
    int x;
    int y;
};
constexpr Place kLinkPlaces[kPartialCount] = {{106, 94}, {106, 108}, {264, 93}, {264, 107}};
constexpr Place kSliderPlaces[kPartialCount] = {{128, 94}, {128, 108}, {284, 93}, {284, 107}};
constexpr Place kSliderValuePlaces[kPartialCount] = {{222, 94}, {222, 108}, {378, 92}, {378, 106}};
constexpr Place kTitlePlaces[kPartialCount] = {{10, 233}, {109, 233}, {210, 233}, {309, 233}};

// Left edge of a partial's frame in dialog units: index 2 gives 206, and with a width of 92 that
// frame ends at 298, leaving 8 units before the next.
int FrameX(int p) {
    return 6 + kPartialFrameStride * p;
}

// The entry must lie within the column, as the difference indexes the row table unchecked. Entry
// 11 in the pulse column is row 3, hence y 64; entry 24 in the column starting at 21 is also row
// 3, but y 41.
int GridRowY(const GridColumn& column, int entry) {
    const int row = entry - column.first;
    return column.x == kPulseColumnX ? kPulseRows[row] : kGridRows[row];
}

// What a stored byte is shifted by for display. With a minimum of -50 this is -50 for a plain
// number and 0 for the other kinds, which are not shown as shifted numbers.
int ValueOffset(const ToneParameter& entry) {
    return entry.kind == DisplayKind::Number ? entry.minimum : 0;
}

ParamSlider::Range SliderRange(const ToneParameter& entry) {
    return {entry.minimum, entry.maximum, entry.lineStep, entry.pageStep, false};
}

QString Latin1(std::string_view text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// Maps a partial block's own index to the table: 0 is entry 44, the first one behind the upper
// grid.
const ToneParameter& LowerEntry(int k) {
    return ToneParameterTable()[kUpperParameterCount + k];
}

// A one-element list, so that names, ranges and values can all be measured by the same
// RoomForEveryParameter.
std::vector<std::string> NameTexts(int entry) {
    return {std::string(ToneParameterTable()[entry].name)};
}

std::vector<std::string> RangeTexts(int entry) {
    return {RangeText(entry)};
}

std::vector<std::string> ValueTextsOf(int entry) {
    return ValueTexts(ToneParameterTable()[entry]);
}

// Room for the widest text a control shows for any parameter.
template <typename TextsOf> QSize RoomForEveryParameter(const DialogUnits& du, TextsOf textsOf) {
    QSize room(0, 0);
    for (int entry = 0; entry < kToneParameterCount; ++entry) {
        room = room.expandedTo(du.TextSize(textsOf(entry)));
    }
    return room;
}

// Texts fill their control's height; a font taller than the dialog units
// make the line gets its height.
int LineHeight(const DialogUnits& du, int units, QSize text) {
    return std::max(du.Y(units), text.height());
}

} // namespace

// Order matters here. The decoration comes first because Qt stacks later siblings above earlier
// ones, so the group frames stay behind the controls. MakeElastic needs the graphs and pictures to
// exist, and the closing SelectParameter needs all four sliders.
ToneEditWindow::ToneEditWindow(QWidget* frame, SynthMemory& memory, MidiLink& link,
                               ProgramState& state, PartialClipboard& clipboard, int n)
    : EditorWindow(frame, state, kHelpContext), memory_(memory), link_(link), state_(state),
      clipboard_(clipboard), n_(n), units_(this) {
    setObjectName(QStringLiteral("W_TONEEDIT"));
    BuildDecoration();
    BuildCommon();
    BuildUpperGrid();
    for (int p = 0; p < kPartialCount; ++p) {
        BuildSliderRow(p);
        BuildPartialBlock(p);
    }
    SetEditorSize(this, units_);
    MakeElastic();
    ShowUnread(Unread());
    InsertEditMenu(frame);
    SetSnapshot(std::make_unique<ToneSnapshot>(link, memory, n));

    setWindowTitle(kTitleText + QString::number(n + 1));
    partials_[0].title->setText(kTitleTexts[0]);
    // Starts on entry 0, the one BuildSliderRow has bound the sliders to; this call brings the
    // name and range texts in line with it.
    SelectParameter(kUpperLabel);
}

// Both menus hang in the main window's bar, which outlives this editor. Deleting a QMenu also
// deletes its menu action, and that takes the entry out of the bar.
ToneEditWindow::~ToneEditWindow() {
    delete toolsMenu_;
    delete editMenu_;
}

// The controls get pointers into the record itself. Later edits must therefore assign into this
// record and never move it, or the controls would read and write stale bytes.
void ToneEditWindow::BuildCommon() {
    const DialogUnits& du = units_;
    ToneRecord& tone = memory_.toneTemps[n_];
    name_ = new NameEdit(this, kNameEdit, link_, state_, ToneTempAddress(n_, kToneName),
                         &tone[kToneName], kToneNameLength, [this] { return Unread(); });
    du.Place(name_, 6, 4, 50, 12);
    for (int pair = 0; pair < 2; ++pair) {
        // Relies on the structure byte of partials 3 and 4 following directly after that of 1 and
        // 2; StructureChanged computes its offset the same way.
        structures_[pair] =
            new StructureControl(this, kStructure + pair, pair, tone[kToneStructure12 + pair]);
        du.Place(structures_[pair], 6, 20 + 28 * pair, 52, 26);
        // The structure in the signal is ignored: a click opens the chooser for the pair, and the
        // record changes only when the dialog reports a choice.
        connect(structures_[pair], &StructureControl::Clicked, this,
                [this](int clickedPair, int) { OpenStructureDialog(clickedPair); });
    }
    envMode_ = new EnvModeButton(this, kEnvModeButtonId, link_, ToneTempAddress(n_, kToneEnvMode),
                                 &tone[kToneEnvMode]);
    du.Place(envMode_, 6, 78, 52, 12);
    // The longest name is shown whole, on a line of its own above the range.
    parameterName_ = new QLabel(QStringLiteral("Parameter"), this);
    parameterName_->setObjectName(QString::number(kParameterBox));
    const QSize name = RoomForEveryParameter(du, NameTexts);
    parameterName_->setGeometry(du.X(6), du.Y(96), std::max(du.X(84), name.width()),
                                LineHeight(du, kTextHeight, name));
    rangeText_ = new QLabel(QStringLiteral("0..96"), this);
    rangeText_->setObjectName(QString::number(kRangeBox));
    rangeText_->setAlignment(Qt::AlignCenter);
    const QSize range = RoomForEveryParameter(du, RangeTexts);
    const int rangeWidth = std::max(du.X(30), range.width());
    // Keeps the text centred on a box of 30 units starting at 58, so a wider range grows equally
    // to both sides. QRect::bottom() is the last pixel row inside the name, hence the + 1 to start
    // below it.
    rangeText_->setGeometry(du.X(58) + du.X(30) / 2 - rangeWidth / 2,
                            std::max(du.Y(104), parameterName_->geometry().bottom() + 1),
                            rangeWidth, LineHeight(du, 10, range));
}

// Each value stands right-aligned at its column's right edge, as wide as its
// widest text; its label has the rest of the row.
void ToneEditWindow::BuildUpperGrid() {
    const DialogUnits& du = units_;
    for (const GridColumn& column : kGridColumns) {
        const int left = du.X(column.x);
        const int right = du.X(column.x + kLabelWidth + kGridValueWidth);
        for (int entry = column.first; entry <= column.last; ++entry) {
            const int top = du.Y(GridRowY(column, entry));
            const QSize value = du.TextSize(ValueTextsOf(entry));
            const int height = LineHeight(du, kTextHeight, value);
            // Measured from the right edge, so the label takes what the value leaves. In the first
            // column, with a value 15 units wide, the value spans 103 to 118 and the label 68 to
            // 101.
            const int valueLeft = right - value.width();
            auto* label = new ParamNameStatic(this, kUpperLabel + entry, kUpperLabels[entry]);
            // The grid shows "2" under "Time 1": the name says whose.
            label->setAccessibleName(Latin1(ToneParameterTable()[entry].name));
            connect(label, &ParamNameStatic::Selected, this, &ToneEditWindow::SelectParameter);
            label->setGeometry(left, top, valueLeft - du.X(kGridTextGap) - left, height);
            // One value control per entry, not per partial. It has no byte yet; ShowUpperValues
            // below binds it to the current partial.
            upperValues_[entry] = new KindStatic(this, kUpperValue + entry);
            upperValues_[entry]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            upperValues_[entry]->setGeometry(valueLeft, top, value.width(), height);
        }
    }
    ShowUpperValues();
}

// Builds the value text before the slider because the slider is handed a pointer to it. Both start
// on entry 0 and are pointed elsewhere by SelectParameter.
void ToneEditWindow::BuildSliderRow(int p) {
    const DialogUnits& du = units_;
    PartialControls& c = partials_[p];
    c.link = new QCheckBox(QString::number(p + 1), this);
    c.link->setAccessibleName(QStringLiteral("Link partial %1").arg(p + 1));
    c.link->setObjectName(QString::number(kLinkBox + p));
    du.Place(c.link, kLinkPlaces[p].x, kLinkPlaces[p].y, 18, 12);
    c.link->resize(c.link->size().expandedTo(c.link->sizeHint())); // box and digit whole
    c.sliderValue = new KindStatic(this, kSliderValue + p, kSliderValueTexts[p]);
    c.sliderValue->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The row shows whichever parameter is selected, so its value needs room for the widest text
    // of them all, unlike a grid value that keeps its entry.
    const QSize value = RoomForEveryParameter(du, ValueTextsOf);
    c.sliderValue->setGeometry(du.X(kSliderValuePlaces[p].x), du.Y(kSliderValuePlaces[p].y),
                               std::max(du.X(20), value.width()), LineHeight(du, 10, value));
    const ToneParameter& first = ToneParameterTable()[0];
    PartialRecord partial = Partial(memory_.toneTemps[n_], p);
    c.sliderValue->SetFormat(first.kind, &partial[first.offset], ValueOffset(first));
    c.slider = new PartialSlider(this, kSlider + p, link_, PartialAddress(n_, p, first.offset),
                                 &partial[first.offset], SliderRange(first), c.sliderValue, p);
    connect(c.slider, &PartialSlider::Moved, this, &ToneEditWindow::SliderMoved);
    du.Place(c.slider, kSliderPlaces[p].x, kSliderPlaces[p].y, 92, 10);
}

// The graphs get a read-only view of the partial's bytes and are not told when these change, so
// RefreshParameter or RepaintGraphs must ask for the repaint.
void ToneEditWindow::BuildPartialBlock(int p) {
    const DialogUnits& du = units_;
    PartialControls& c = partials_[p];
    ToneRecord& tone = memory_.toneTemps[n_];
    ConstPartialRecord partial = Partial(std::as_const(tone), p);
    const int x = FrameX(p);
    c.pitchGraph = new PitchEnvControl(this, kPitchGraph + p, partial);
    du.Place(c.pitchGraph, x, 122, 92, 32);
    c.tvaGraph = new TvaEnvControl(this, kTvaGraph + p, partial);
    du.Place(c.tvaGraph, x, 156, 92, 36);
    c.tvfGraph = new TvfEnvControl(this, kTvfGraph + p, partial);
    du.Place(c.tvfGraph, x, 194, 92, 36);
    c.title = new SingleSelect(this, kTitle + p, kTitleTexts[p], p);
    c.title->setAccessibleName(QStringLiteral("Partial %1 in the grid").arg(p + 1));
    connect(c.title, &SingleSelect::Selected, this, &ToneEditWindow::SelectPartial);
    du.Place(c.title, kTitlePlaces[p].x, kTitlePlaces[p].y, 84, kTextHeight);
    // All four boxes are given the same mute byte and address and differ only in the partial
    // index.
    c.mute = new MuteCheckbox(this, kMuteBox + p, QString(), link_,
                              ToneTempAddress(n_, kTonePartialMute), &tone[kTonePartialMute], p);
    du.Place(c.mute, 8 + kPartialFrameStride * p, 242, 10, 12);
    c.wave = new WaveOrPcmButton(this, kWaveButton + p, link_,
                                 PartialAddress(n_, p, kPartialWaveform), tone, p);
    connect(c.wave, &WaveOrPcmButton::PcmWaveWanted, this, &ToneEditWindow::SelectPcmWave);
    du.Place(c.wave, 20 + kPartialFrameStride * p, 242, 76, 12);
    for (int row = 0; row < static_cast<int>(std::size(kLowerRows)); ++row) {
        BuildLowerRow(p, row);
    }
}

// The row's first label starts at the frame's inner left edge and its last
// value ends at the inner right edge; the room left over spaces the pairs.
void ToneEditWindow::BuildLowerRow(int p, int rowIndex) {
    const DialogUnits& du = units_;
    const LowerRow& row = kLowerRows[rowIndex];
    const int gap = du.X(kLowerTextGap);
    std::array<QSize, kLowerCount> labels{};
    std::array<QSize, kLowerCount> values{};
    int used = 0;
    int height = du.Y(kTextHeight);
    for (int k = row.first; k <= row.last; ++k) {
        labels[k] = du.TextSize(QString::fromLatin1(kLowerLabels[k]));
        values[k] = du.TextSize(ValueTexts(LowerEntry(k)));
        used += labels[k].width() + gap + values[k].width();
        // The whole row takes the tallest text's height, so labels and values line up.
        height = std::max({height, labels[k].height(), values[k].height()});
    }
    const int left = du.X(FrameX(p) + kFrameMargin);
    // The inner edges of the first frame are at 7 and 97 units. Both are converted to pixels
    // before subtracting, so rounding matches the placement of the frame.
    const int room = du.X(FrameX(p) + kFrameWidth - kFrameMargin) - left - used;
    const int pairs = row.last - row.first + 1;
    // Guards the division for a row with a single pair. Integer division may leave a pixel over: 7
    // pixels between three pairs make two gaps of 3 and the last value ends 1 pixel early.
    const int spacing = pairs > 1 ? room / (pairs - 1) : 0;
    const int top = du.Y(row.y);
    PartialRecord partial = Partial(memory_.toneTemps[n_], p);
    int x = left;
    for (int k = row.first; k <= row.last; ++k) {
        // The id offset carries partial and index together; SelectParameter takes only the index
        // out again, since selecting affects all four partials.
        const int id = kPartialIdStride * p + k;
        auto* label = new ParamNameStatic(this, kLowerLabel + id, kLowerLabels[k]);
        label->setAccessibleName(QStringLiteral("Partial %1 ").arg(p + 1) +
                                 Latin1(LowerEntry(k).name));
        connect(label, &ParamNameStatic::Selected, this, &ToneEditWindow::SelectParameter);
        label->setGeometry(x, top, labels[k].width(), height);
        x += labels[k].width() + gap;
        const ToneParameter& entry = LowerEntry(k);
        KindStatic* value = new KindStatic(this, kLowerValue + id, kLowerInitial[k]);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setGeometry(x, top, values[k].width(), height);
        x += values[k].width() + spacing;
        value->SetFormat(entry.kind, &partial[entry.offset], ValueOffset(entry));
        value->Refresh();
        partials_[p].lowerValues[k] = value;
    }
}

void ToneEditWindow::BuildDecoration() {
    const DialogUnits& du = units_;
    AddGroup(this, du, "PITCH ENV", 64, 2, 56, 88);
    AddGroup(this, du, "", 124, 12, 56, 40);
    AddGroup(this, du, "PULSE", 124, 52, 56, 38);
    AddGroup(this, du, "TVA LEVEL", 184, 2, 56, 88);
    AddGroup(this, du, "TVA ENV", 244, 2, 56, 88);
    AddGroup(this, du, "TVF FREQ", 304, 2, 56, 88);
    AddGroup(this, du, "TVF ENV", 364, 2, 56, 88);
    for (int p = 0; p < kPartialCount; ++p) {
        AddGroup(this, du, " ", FrameX(p), 232, 92, 58);
    }
    AddLabel(this, du, "Pitch", 400, 132, 24, kTextHeight);
    AddLabel(this, du, "TVA", 400, 168, 24, kTextHeight);
    AddLabel(this, du, "TVF", 400, 206, 24, kTextHeight);
}

// A larger window gives most of its height to the envelope graphs and the
// rest to the upper groups and the structure pictures.
void ToneEditWindow::MakeElastic() {
    const DialogUnits& du = units_;
    // Each band is top, bottom and share of the extra height, so the graphs get three parts to
    // one. The second band runs from the top of the pitch graphs at 122 to the bottom of the TVF
    // graphs at 194 + 36 = 230.
    auto* face = new ElasticFace(this, {{du.Y(2), du.Y(90), 1}, {du.Y(122), du.Y(230), 3}});
    for (const PartialControls& c : partials_) {
        for (QWidget* graph : {c.pitchGraph, c.tvaGraph, c.tvfGraph}) {
            face->Grow(graph);
        }
    }
    for (StructureControl* picture : structures_) {
        face->GrowInShape(picture);
    }
}

// The frame dispatches the menu's items by their command ids.
void ToneEditWindow::InsertEditMenu(QWidget* frame) {
    auto* main = qobject_cast<QMainWindow*>(frame ? frame->window() : nullptr);
    if (!main) {
        return;
    }
    editMenu_ = new QMenu(kEditMenuText, this);
    editMenu_->setObjectName(QStringLiteral("EDITPARTIAL"));
    QMenu* copy = editMenu_->addMenu(kCopyFromText);
    QMenu* paste = editMenu_->addMenu(kPasteToText);
    for (int p = 0; p < kPartialCount; ++p) {
        // The item's data is the base command plus the partial index, which EditorCommand undoes
        // by subtraction.
        copy->addAction(kPartialItems[p])->setData(CommandId::kCopyPartial + p);
        paste->addAction(kPartialItems[p])->setData(CommandId::kPastePartial + p);
    }
    editMenu_->addAction(kMutateText)->setData(CommandId::kMutate);
    // The frame's menus end with "&Help"; the window's own come behind it.
    QMenuBar* bar = main->menuBar();
    bar->addMenu(editMenu_);
    InsertToolsMenu(bar);
}

// Behind "&Edit", so that "&Edit" stays right after "&Help".
void ToneEditWindow::InsertToolsMenu(QMenuBar* bar) {
    toolsMenu_ = new QMenu(kDesignMenuText, this);
    toolsMenu_->setObjectName(QStringLiteral("TONETOOLS"));
    toolsMenu_->addAction(kMorphText)->setData(CommandId::kMorph);
    toolsMenu_->addAction(kHillClimberText)->setData(CommandId::kHillClimber);
    toolsMenu_->addAction(kBlendText)->setData(CommandId::kBlend);
    for (const int base : {CommandId::kNudgeToward, CommandId::kNudgeAway}) {
        const bool toward = base == CommandId::kNudgeToward;
        QMenu* nudge = toolsMenu_->addMenu(toward ? kNudgeTowardMenuText : kNudgeAwayMenuText);
        for (int part = 0; part < kToneTempCount; ++part) {
            // The tone's own part is left out, as it cannot be nudged toward itself. The others
            // keep their true index in the command: with n_ = 2 the first items carry base + 0, +
            // 1 and + 3.
            if (part != n_) {
                const char* text = toward ? kNudgeTowardText : kNudgeAwayText;
                nudge->addAction(QString::fromLatin1(text).arg(part + 1))->setData(base + part);
            }
        }
    }
    toolsMenu_->addAction(kMutateOptionsText)->setData(CommandId::kMutateOptions);
    toolsMenu_->addAction(kParameterSetsText)->setData(CommandId::kParameterSets);
    toolsMenu_->addAction(kRenderText)->setData(CommandId::kRenderTone);
    bar->addMenu(toolsMenu_);
}

// Turns a label id into a table entry and points all four sliders at that parameter. Label 1201
// gives value 1401, index 0, entry 0. Label 2305 gives 3305, index 4, entry 48, whichever partial
// the label belongs to.
void ToneEditWindow::SelectParameter(int labelId) {
    const bool upper = labelId < kLowerLabelsEnd;
    const int valueId =
        upper ? labelId + (kUpperValue - kUpperLabel) : labelId + (kLowerValue - kLowerLabel);
    const int index = (valueId - 1) % kPartialIdStride;
    const int entryIndex = upper ? index : kUpperParameterCount + index;
    const ToneParameter* entry = ToneParameterAt(entryIndex);
    // An id outside the table leaves the previous selection whole, because nothing has been
    // changed yet.
    if (!entry) {
        return;
    }
    selectedEntry_ = entryIndex;
    parameterName_->setText(Latin1(entry->name));
    rangeText_->setText(QString::fromStdString(RangeText(entryIndex)));
    for (int q = 0; q < kPartialCount; ++q) {
        PartialControls& c = partials_[q];
        // Address, byte, format and range must all switch together, or a slider would write one
        // parameter with the limits of another.
        std::uint8_t* byte = &Partial(memory_.toneTemps[n_], q)[entry->offset];
        c.sliderValue->SetFormat(entry->kind, byte, ValueOffset(*entry));
        c.slider->Reconfigure(PartialAddress(n_, q, entry->offset), byte, SliderRange(*entry));
    }
    // Chosen from the keyboard, the parameter's slider takes the arrows at once.
    if (const auto* label = findChild<QWidget*>(QString::number(labelId));
        label && label->hasFocus()) {
        partials_[currentPartial_].slider->setFocus();
    }
}

// Changes only what the upper grid shows; sliders, graphs and lower rows cover all partials at the
// same time and stay as they are.
void ToneEditWindow::SelectPartial(int p) {
    if (p < 0 || p >= kPartialCount) {
        return;
    }
    // The old title is cleared before the new one is marked. The other way round, picking the
    // current partial again would erase its own marker.
    partials_[currentPartial_].title->setText(QString::number(currentPartial_ + 1));
    currentPartial_ = p;
    partials_[p].title->setText(QStringLiteral("< %1 >").arg(p + 1));
    ShowUpperValues();
}

// Rebinds the grid and redraws it in one go. The format is set again along with the byte because
// both come from the same table entry.
void ToneEditWindow::ShowUpperValues() {
    PartialRecord partial = Partial(memory_.toneTemps[n_], currentPartial_);
    for (int i = 0; i < kUpperParameterCount; ++i) {
        const ToneParameter& entry = ToneParameterTable()[i];
        upperValues_[i]->SetFormat(entry.kind, &partial[entry.offset], ValueOffset(entry));
        upperValues_[i]->Refresh();
    }
}

// Links work as a group: the moved slider must itself be linked for others to follow. They take
// the same stored byte, not the same change. With partials 1 and 3 linked, moving slider 1 to 40
// sets partial 3 to 40 and leaves 2 and 4 alone.
void ToneEditWindow::SliderMoved(int p, std::uint8_t b) {
    RefreshParameter(p);
    if (!partials_[p].link->isChecked()) {
        return;
    }
    for (int q = 0; q < kPartialCount; ++q) {
        // The moved partial is skipped because its slider already holds the value.
        if (q == p || !partials_[q].link->isChecked()) {
            continue;
        }
        partials_[q].slider->SetStoredValue(b);
        RefreshParameter(q);
    }
}

// Redraws only what can show the selected parameter of this partial. Entry 46 is lower value 2,
// which is visible for each partial; an upper entry is visible only for the current one. The graph
// is repainted either way, since every partial has its own.
void ToneEditWindow::RefreshParameter(int p) {
    const ToneParameter& entry = ToneParameterTable()[selectedEntry_];
    if (selectedEntry_ >= kUpperParameterCount) {
        partials_[p].lowerValues[selectedEntry_ - kUpperParameterCount]->Refresh();
    } else if (p == currentPartial_) {
        upperValues_[selectedEntry_]->Refresh();
    }
    switch (entry.graph) {
    case EnvGraph::Pitch:
        partials_[p].pitchGraph->update();
        break;
    case EnvGraph::Tva:
        partials_[p].tvaGraph->update();
        break;
    case EnvGraph::Tvf:
        partials_[p].tvfGraph->update();
        break;
    case EnvGraph::None:
        break;
    }
}

// A negative structure means that nothing was chosen: the record stays and nothing is sent, but
// the pair's wave buttons are still redrawn. Pair 0 covers partial indexes 0 and 1, pair 1 covers
// 2 and 3.
void ToneEditWindow::StructureChanged(int pair, int s) {
    if (pair < 0 || pair > 1) {
        return;
    }
    if (s >= 0) {
        const int offset = kToneStructure12 + pair;
        const auto value = static_cast<std::uint8_t>(s);
        // Stored before the wave buttons refresh below, because they were given this record and
        // must find the new structure in it.
        memory_.toneTemps[n_][offset] = value;
        SendByte(link_, ToneTempAddress(n_, offset), value);
        structures_[pair]->SetStructure(s);
    }
    partials_[2 * pair].wave->Refresh();
    partials_[2 * pair + 1].wave->Refresh();
}

void ToneEditWindow::OpenStructureDialog(int pair) {
    StructureControl* picture = structures_[pair];
    // The edge below the picture: rect().bottomLeft() is its last pixel row.
    const QPoint corner = picture->mapToGlobal(QPoint(0, picture->height()));
    SelectStructureDialog dialog(this, pair, corner);
    // The choice arrives through the signal, so the result of exec() is not needed. The connection
    // ends with the dialog at the end of this method.
    connect(&dialog, &SelectStructureDialog::Chosen, this, &ToneEditWindow::StructureChanged);
    dialog.exec();
}

void ToneEditWindow::SelectPcmWave(int p) {
    SelectPcmWaveDialog dialog(this, state_, link_, memory_, n_, p);
    dialog.exec();
    // Run however the dialog ended. Passing -1 for both pairs redraws all four wave buttons
    // without touching or sending a structure byte.
    StructureChanged(0, -1);
    StructureChanged(1, -1);
}

void ToneEditWindow::RepaintGraphs(int p) {
    partials_[p].pitchGraph->update();
    partials_[p].tvaGraph->update();
    partials_[p].tvfGraph->update();
}

bool ToneEditWindow::Unread() const {
    // One bit per tone part: for n_ = 3 the mask is 8.
    return (link_.unreadToneTemps & (1u << n_)) != 0;
}

// For use after a change to the record as a whole. It rereads the bytes but rebinds nothing, so it
// relies on the record having kept its place and on the selected parameter and partial being
// unchanged.
void ToneEditWindow::RefreshAll() {
    const ToneRecord& tone = memory_.toneTemps[n_];
    ShowUnread(Unread());
    name_->Refresh();
    structures_[0]->SetStructure(tone[kToneStructure12]);
    structures_[1]->SetStructure(tone[kToneStructure34]);
    envMode_->Refresh();
    for (int p = 0; p < kPartialCount; ++p) {
        PartialControls& c = partials_[p];
        RepaintGraphs(p);
        c.slider->Refresh();
        c.mute->Refresh();
        c.wave->Refresh();
        for (KindStatic* value : c.lowerValues) {
            value->Refresh();
        }
    }
    for (KindStatic* value : upperValues_) {
        value->Refresh();
    }
}

// Ranges are recognised by subtracting their base: the copy base + 2 gives copied = 2, while ids
// below a base turn negative and fail the test. The first match wins, so the command ranges must
// not overlap. False tells the caller that the command was not handled here.
bool ToneEditWindow::EditorCommand(int command) {
    const int copied = command - CommandId::kCopyPartial;
    const int pasted = command - CommandId::kPastePartial;
    const int toward = command - CommandId::kNudgeToward;
    const int away = command - CommandId::kNudgeAway;
    if (toward >= 0 && toward < kToneTempCount) {
        Nudge(toward, kNudgePercent);
    } else if (away >= 0 && away < kToneTempCount) {
        Nudge(away, -kNudgePercent);
    } else if (copied >= 0 && copied < CommandId::kPartialRange) {
        CopyPartial(copied);
    } else if (pasted >= 0 && pasted < CommandId::kPartialRange) {
        PastePartial(pasted);
    } else if (command == CommandId::kMutate) {
        Mutate();
    } else if (command == CommandId::kMorph) {
        Morph();
    } else if (command == CommandId::kHillClimber) {
        HillClimber();
    } else if (command == CommandId::kBlend) {
        Blend();
    } else if (command == CommandId::kMutateOptions) {
        SetMutateOptions();
    } else if (command == CommandId::kParameterSets) {
        EditParameterSets();
    } else if (command == CommandId::kRenderTone) {
        RenderToFile(this, link_.prompter, ToneSound(memory_, n_));
    } else {
        return false;
    }
    return true;
}

void ToneEditWindow::CopyPartial(int p) {
    // std::as_const selects the read-only view of the partial, as copying must not change the
    // tone.
    clipboard_.Copy(Partial(std::as_const(memory_.toneTemps[n_]), p));
}

void ToneEditWindow::PastePartial(int p) {
    ToneRecord& tone = memory_.toneTemps[n_];
    // When there is nothing to paste, the method ends before anything is sent or redrawn. After a
    // paste the whole record goes out, not just the partial.
    if (!clipboard_.PasteInto(Partial(tone, p))) {
        return;
    }
    SendData(link_, ToneTempAddress(n_, 0), tone.data(), kToneRecordSize);
    RefreshAll();
}

// Bytes outside the chosen set keep their values; the mutation still names
// the tone, as it always does.
void ToneEditWindow::Mutate() {
    ToneRecord& tone = memory_.toneTemps[n_];
    const ToneSetSettings sets(state_.settingsPath);
    // Copied rather than referenced, so it does not depend on how long the list returned by Sets()
    // lives. Chosen() must be a valid index into that list.
    const ToneParameterSet set =
        sets.Sets()[static_cast<std::size_t>(sets.Chosen(ExploreTool::Mutate))].set;
    // The mutation runs on a copy, because Confine needs the untouched tone beside the mutated one
    // to decide byte by byte which to keep.
    ToneRecord mutated = tone;
    const std::uint32_t ticks = link_.clock.Milliseconds();
    // Only the low 16 bits of the clock go in: 70000 ms becomes 4464, so the number starts over
    // every 65.536 seconds.
    MutateTone(mutated, static_cast<std::uint16_t>(ticks & 0xFFFF), mutateLocks_, mutateAmount_);
    tone = set.Confine(tone, mutated, true);
    SendData(link_, ToneTempAddress(n_, 0), tone.data(), kToneRecordSize);
    RefreshAll();
}

void ToneEditWindow::Morph() {
    const ToneSetSettings sets(state_.settingsPath);
    MorphDialog dialog(this, link_, memory_, n_);
    dialog.SetParameterSets(sets.Sets(), sets.Chosen(ExploreTool::Morph));
    dialog.SetAudition(state_);
    const bool kept = dialog.exec() == QDialog::Accepted;
    if (kept) {
        // Remembered by name and only when the dialog was accepted, so a cancelled morph leaves
        // the chosen set as it was.
        sets.Choose(ExploreTool::Morph, dialog.ParameterSet().name);
    }
    // Needed after a cancel too, since the dialog was given the memory this window displays.
    RefreshAll();
}

void ToneEditWindow::Blend() {
    BlendDialog dialog(this, link_, memory_, state_, n_);
    dialog.exec();
    RefreshAll();
}

// Within the set Morph uses, as a nudge is a small morph.
void ToneEditWindow::Nudge(int part, int percent) {
    if (part == n_) {
        return;
    }
    const ToneSetSettings sets(state_.settingsPath);
    const ToneParameterSet set =
        sets.Sets()[static_cast<std::size_t>(sets.Chosen(ExploreTool::Morph))].set;
    ToneRecord& tone = memory_.toneTemps[n_];
    const ToneRecord next =
        NudgeTone(tone, memory_.toneTemps[static_cast<std::size_t>(part)], percent, set);
    // The runs must be found before the assignment, while old and new still differ; afterwards the
    // comparison would find nothing. SendRuns comes after it, so that it reads the new bytes from
    // the record.
    const std::vector<ByteRun> runs = ChangedRuns(tone, next);
    tone = next;
    SendRuns(link_, ToneTempAddress(n_, 0), tone.data(), runs);
    RefreshAll();
}

void ToneEditWindow::HillClimber() {
    HillClimberDialog dialog(this, link_, memory_, state_, n_, link_.clock.Milliseconds());
    dialog.exec();
    RefreshAll();
}

// Changes no tone and sends nothing: lock and amount are kept in the window for the next Mutate,
// while the chosen set goes to the settings. A cancel keeps all three.
void ToneEditWindow::SetMutateOptions() {
    const ToneSetSettings sets(state_.settingsPath);
    MutateOptionsDialog dialog(this, mutateLocks_, mutateAmount_, sets.Sets(),
                               sets.Chosen(ExploreTool::Mutate));
    if (dialog.exec() == QDialog::Accepted) {
        mutateLocks_ = dialog.Locks();
        mutateAmount_ = dialog.Amount();
        sets.Choose(ExploreTool::Mutate, dialog.Set().name);
    }
}

// Only the user's own sets are handed out and written back. The tone is untouched, so no refresh
// is needed; Mutate, Morph and Nudge open the settings anew on each call and so work from the
// edited list.
void ToneEditWindow::EditParameterSets() {
    const ToneSetSettings sets(state_.settingsPath);
    ParameterSetsDialog dialog(this, link_.prompter, sets.UserSets());
    if (dialog.exec() == QDialog::Accepted) {
        sets.SetUserSets(dialog.UserSets());
    }
}

} // namespace varnock
