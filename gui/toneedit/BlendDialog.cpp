/*
 * Mixes the tone in the part's temporary area with the chosen targets and sends the result while
 * the sliders move. TargetChosen fills a row's tone; Apply gathers the rows, blends from the tone
 * the dialog started with and sends the bytes that differ. The area in memory stands for what was
 * last sent, so it is updated together with each send. TargetChosen applies before it auditions,
 * so the phrase plays the new blend.
 */
#include "gui/toneedit/BlendDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

#include "core/midi/MidiLink.h"
#include "core/midi/RequestData.h"
#include "core/select/SelectionActions.h"
#include "core/select/SelectionLines.h"
#include "core/synth/SynthMemory.h"
#include "core/tone/ChangedRuns.h"
#include "gui/dialogs/SelectPatchToneDialog.h"
#include "gui/state/HelpWindow.h"
#include "gui/state/PhraseAudition.h"
#include "gui/state/ProgramState.h"
#include "gui/state/ToneSetSettings.h"
#include "gui/toneedit/ToneSetCombo.h"
#include "gui/widgets/DialogFrame.h"

namespace varnock {

namespace {

constexpr const char* kTargetText = "Target &%1:";
constexpr const char* kNoTarget = "(none)";
constexpr const char* kSetText = "&Parameter set:";
constexpr const char* kPercentText = "%1 %";
constexpr int kPercent = 100;
constexpr int kNamedTones = SelectPatchToneDialog::kNamedTones;
// Part lines carry the part; named tones come after them.
constexpr int kNamedBase = 100;

} // namespace

BlendDialog::BlendDialog(QWidget* parent, MidiLink& link, SynthMemory& memory, ProgramState& state,
                         int n)
    : QDialog(parent, kDialogFrame), link_(link), memory_(memory), n_(n),
      base_(memory.toneTemps[static_cast<std::size_t>(n)]),
      audition_(new PhraseAudition(this, link, state)) {
    setWindowTitle(QString::fromLatin1(kCaption));
    SetWindowHelp(this, kHelpContext);
    auto* grid = new QGridLayout;
    for (int r = 0; r < kMaxBlendTargets; ++r) {
        Row& row = rows_[static_cast<std::size_t>(r)];
        row.source = new QComboBox(this);
        row.source->setObjectName(QStringLiteral("blendTarget%1").arg(r + 1));
        // The item data tells TargetChosen the source: -1 for none, a part's own number, or 100
        // plus the tone, so named tone 5 carries 105.
        row.source->addItem(QString::fromLatin1(kNoTarget), -1);
        for (int part = 0; part < kToneTempCount; ++part) {
            if (part != n) {
                row.source->addItem(QString::fromLatin1(PartToneLine(part).c_str()), part);
            }
        }
        for (int tone = 0; tone < kNamedTones; ++tone) {
            row.source->addItem(QString::fromLatin1(ToneLine(memory, tone).c_str()),
                                kNamedBase + tone);
        }
        row.weight = new QSlider(Qt::Horizontal, this);
        row.weight->setObjectName(QStringLiteral("blendWeight%1").arg(r + 1));
        row.weight->setAccessibleName(QStringLiteral("Weight %1").arg(r + 1));
        row.weight->setRange(0, kPercent);
        row.weight->setEnabled(false);
        row.percent = new QLabel(QString::fromLatin1(kPercentText).arg(0), this);
        auto* label = new QLabel(QString::fromLatin1(kTargetText).arg(r + 1), this);
        label->setBuddy(row.source);
        grid->addWidget(label, r, 0);
        grid->addWidget(row.source, r, 1);
        grid->addWidget(row.weight, r, 2);
        grid->addWidget(row.percent, r, 3);
        // Connected after the box has its items: the first item added becomes the current one, and
        // that signal would reach Apply while set_ is still null.
        connect(row.source, &QComboBox::currentIndexChanged, this, [this, r] { TargetChosen(r); });
        connect(row.weight, &QSlider::valueChanged, this, [this, r](int value) {
            rows_[static_cast<std::size_t>(r)].percent->setText(
                QString::fromLatin1(kPercentText).arg(value));
            Apply();
        });
        connect(row.weight, &QSlider::sliderReleased, this, &BlendDialog::Audition);
    }
    grid->setColumnStretch(2, 1);
    const ToneSetSettings sets(state.settingsPath);
    set_ = new ToneSetCombo(this, sets.Sets(), sets.Chosen(ExploreTool::Morph));
    set_->setObjectName(QStringLiteral("blendSet"));
    connect(set_, &QComboBox::currentIndexChanged, this, &BlendDialog::Apply);
    auto* setLabel = new QLabel(QString::fromLatin1(kSetText), this);
    setLabel->setBuddy(set_);
    grid->addWidget(setLabel, kMaxBlendTargets, 0);
    grid->addWidget(set_, kMaxBlendTargets, 1, 1, 3);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* column = new QVBoxLayout(this);
    column->addLayout(grid);
    column->addWidget(buttons);
}

// Named tones are read from the instrument as they are chosen; a cancelled
// request leaves the row without a target.
void BlendDialog::TargetChosen(int r) {
    Row& row = rows_[static_cast<std::size_t>(r)];
    const int source = row.source->currentData().toInt();
    row.tone.reset();
    if (source >= kNamedBase) {
        ToneRecord tone{};
        if (FetchAnyNamedTone(link_, memory_, mode_, n_, source - kNamedBase, tone)) {
            row.tone = tone;
        }
    } else if (source >= 0) {
        row.tone = memory_.toneTemps[static_cast<std::size_t>(source)];
    }
    row.weight->setEnabled(row.tone.has_value());
    // A new target at weight 0 would change nothing, so it starts at half; a weight already above
    // 0 is kept. The signal is blocked because its handler would call Apply once more than needed,
    // so the label has to be set by hand here.
    if (row.tone && row.weight->value() == 0) {
        const QSignalBlocker quiet(row.weight);
        row.weight->setValue(kPercent / 2);
        row.percent->setText(QString::fromLatin1(kPercentText).arg(kPercent / 2));
    }
    Apply();
    Audition();
}

void BlendDialog::Apply() {
    std::array<BlendTarget, kMaxBlendTargets> targets{};
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        if (rows_[r].tone) {
            // Multiplies before the integer division: dividing first would turn each weight below
            // 100 % into 0. A row without a tone keeps its empty target.
            targets[r] = {&*rows_[r].tone, rows_[r].weight->value() * kBlendWhole / kPercent};
        }
    }
    ToneRecord& tone = memory_.toneTemps[static_cast<std::size_t>(n_)];
    // Blending from base_ and not from the area keeps the sliders reversible: going from 80 % back
    // to 30 % gives what 30 % gave before.
    const ToneRecord next = BlendTones(base_, targets, set_->Chosen().set);
    // The runs must be found before the area is overwritten; afterwards nothing would differ and
    // nothing would be sent.
    const std::vector<ByteRun> runs = ChangedRuns(tone, next);
    tone = next;
    SendRuns(link_, ToneTempAddress(n_, 0), tone.data(), runs);
}

void BlendDialog::Audition() {
    std::string unplayable; // Setup refuses a phrase that cannot be played
    audition_->Play(n_, unplayable);
}

// Esc comes here too, through QDialog. The audition stops first, so its notes do not sound on
// while the tone changes under them. OK needs no such step, as the area already holds the blend.
void BlendDialog::reject() {
    audition_->Stop();
    ToneRecord& tone = memory_.toneTemps[static_cast<std::size_t>(n_)];
    const std::vector<ByteRun> runs = ChangedRuns(tone, base_);
    tone = base_;
    SendRuns(link_, ToneTempAddress(n_, 0), tone.data(), runs);
    QDialog::reject();
}

} // namespace varnock
