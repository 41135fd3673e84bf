/*
 * Blends the tone of temporary area n_ (A) with a second tone (B) and writes the result straight
 * into the area, in the memory image and over the link. The list picks B, and the fader, the
 * parameter set and the locks shape the blend. Each change ends in Apply, which works from the
 * untouched copy a_ taken at opening. A named tone has to be requested, so its row waits on a
 * timer, while the other sources are applied at once. OK leaves the blend in the area and Cancel
 * writes a_ back.
 */
#include "gui/toneedit/MorphDialog.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

#include "core/collection/CollectionIndex.h"
#include "core/midi/MidiLink.h"
#include "core/midi/RequestData.h"
#include "core/select/SelectionActions.h"
#include "core/select/SelectionLines.h"
#include "core/synth/MemoryMap.h"
#include "core/synth/SynthMemory.h"
#include "core/tone/ChangedRuns.h"
#include "core/tone/ToneMorph.h"
#include "gui/dialogs/CollectionToneDialog.h"
#include "gui/dialogs/SelectPatchToneDialog.h"
#include "gui/state/HelpWindow.h"
#include "gui/state/PhraseAudition.h"
#include "gui/toneedit/LockBoxes.h"
#include "gui/toneedit/ToneSetCombo.h"
#include "gui/widgets/DialogFrame.h"
#include "gui/widgets/FileTypes.h"

namespace varnock {

namespace {

constexpr const char* kToneBText = "Tone &B:";
constexpr const char* kLibraryText = "&Library...";
constexpr const char* kCollectionText = "Coll&ection...";
constexpr const char* kFileDialogTitle = "Open Library";
constexpr const char* kPositionText = "A %1 % B";
constexpr const char* kSetText = "&Parameter set:";
constexpr int kNamedTones = SelectPatchToneDialog::kNamedTones;
constexpr int kPercent = 100;
// Longer than a held key's repeat, short enough to go unnoticed.
constexpr int kRestMs = 200;

} // namespace

// B starts as a copy of A, so until a source is chosen the fader blends A with itself. This needs
// a_ to be initialised before b_, which follows their order in the class, not the order here.
MorphDialog::MorphDialog(QWidget* parent, MidiLink& link, SynthMemory& memory, int n)
    : QDialog(parent, kDialogFrame), link_(link), memory_(memory), n_(n),
      a_(memory.toneTemps[static_cast<std::size_t>(n)]), b_(a_), library_(&link.prompter) {
    setWindowTitle(QString::fromLatin1(kCaption));
    SetWindowHelp(this, kHelpContext);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("morphSource"));
    list_->setAccessibleName(QStringLiteral("Tone B"));
    for (int part = 0; part < kToneTempCount; ++part) {
        // The edited area is left out because it holds A, and later the blend itself. Row numbers
        // therefore differ from part numbers after n: with n = 2, row 2 is part 3, which is why
        // the part is kept in Source.
        if (part != n) {
            AddSource(PartToneLine(part), {SourceKind::ToneTemp, part});
        }
    }
    for (int tone = 0; tone < kNamedTones; ++tone) {
        AddSource(ToneLine(memory, tone), {SourceKind::Named, tone});
    }
    // Connected after the list is filled, so filling it cannot reach SourceChosen.
    connect(list_, &QListWidget::currentRowChanged, this, &MorphDialog::SourceChosen);
    rest_ = new QTimer(this);
    // Each start() begins the wait anew, so running down the list with a held key requests just
    // the tone on which the cursor comes to rest.
    rest_->setSingleShot(true);
    rest_->setInterval(kRestMs);
    connect(rest_, &QTimer::timeout, this, &MorphDialog::Blend);

    auto* libraryButton = new QPushButton(QString::fromLatin1(kLibraryText), this);
    libraryButton->setObjectName(QStringLiteral("morphLibrary"));
    // Push buttons in a dialog are auto-default unless told otherwise; without this, Enter could
    // open the library chooser instead of pressing OK.
    libraryButton->setAutoDefault(false);
    connect(libraryButton, &QPushButton::clicked, this, &MorphDialog::ChooseLibrary);
    auto* collectionButton = new QPushButton(QString::fromLatin1(kCollectionText), this);
    collectionButton->setObjectName(QStringLiteral("morphCollection"));
    collectionButton->setAutoDefault(false);
    connect(collectionButton, &QPushButton::clicked, this,
            [this] { ChooseFromCollection(DefaultCollectionPath()); });

    fader_ = new QSlider(Qt::Horizontal, this);
    fader_->setObjectName(QStringLiteral("morphFader"));
    fader_->setAccessibleName(QStringLiteral("Blend from A to B"));
    fader_->setRange(0, kMorphEnd);
    fader_->setSingleStep(kMorphEnd / kPercent);
    fader_->setPageStep(kMorphEnd / 10);
    position_ = new QLabel(this);
    position_->setObjectName(QStringLiteral("morphPosition"));
    connect(fader_, &QSlider::valueChanged, this, [this](int position) {
        ShowPosition(position);
        Blend();
    });
    // Setting the range leaves the value at 0, so valueChanged has not fired and the label needs
    // its first text from here.
    ShowPosition(0);

    set_ = new ToneSetCombo(this, {{kEverything, ToneParameterSet::Everything()}}, 0);
    set_->setObjectName(QStringLiteral("morphSet"));
    connect(set_, &QComboBox::currentIndexChanged, this, &MorphDialog::Blend);
    locks_ = new LockBoxes(this);
    ToneLocks locks;
    // The name is locked at first, so the blend keeps A's name until the user unticks the box.
    locks.Set(CommonGroup::Name, true);
    locks_->SetLocks(locks);
    connect(locks_, &LockBoxes::Changed, this, &MorphDialog::Blend);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* label = new QLabel(QString::fromLatin1(kToneBText), this);
    label->setBuddy(list_);
    auto* sourceRow = new QHBoxLayout;
    sourceRow->addWidget(label);
    sourceRow->addStretch();
    sourceRow->addWidget(libraryButton);
    sourceRow->addWidget(collectionButton);
    auto* faderRow = new QHBoxLayout;
    faderRow->addWidget(fader_, 1);
    faderRow->addWidget(position_);
    auto* column = new QVBoxLayout(this);
    column->addLayout(sourceRow);
    column->addWidget(list_, 1);
    column->addLayout(faderRow);
    auto* setRow = new QHBoxLayout;
    auto* setLabel = new QLabel(QString::fromLatin1(kSetText), this);
    setLabel->setBuddy(set_);
    setRow->addWidget(setLabel);
    setRow->addWidget(set_, 1);
    column->addLayout(setRow);
    column->addWidget(locks_);
    column->addWidget(buttons);
    // Choose B, then blend: the file and collection buttons come after.
    setTabOrder(list_, fader_);
}

// Row i of the list and sources_[i] describe the same source, so lines must be added to or removed
// from both together.
void MorphDialog::AddSource(const std::string& line, Source source) {
    list_->addItem(QString::fromLatin1(line.c_str()));
    sources_.push_back(source);
}

void MorphDialog::ChooseLibrary() {
    QFileDialog files(this, QString::fromLatin1(kFileDialogTitle));
    files.setWindowFlags(kDialogFrame);
    files.setOption(QFileDialog::DontUseNativeDialog);
    files.setFileMode(QFileDialog::ExistingFile);
    files.setNameFilters({LibraryFilesType(), QString::fromLatin1(kAllFilesType)});
    if (files.exec() == QDialog::Accepted && !files.selectedFiles().isEmpty()) {
        LoadLibrary(files.selectedFiles().first());
    }
}

bool MorphDialog::LoadLibrary(const QString& path) {
    // Rows shift while lines are removed and added; with the list's signals blocked, that does not
    // reach SourceChosen and b_ stays as it is.
    const QSignalBlocker quiet(list_);
    // Lines of the previous library go before Load, since their indices refer to what library_
    // held. Going from the bottom up keeps the rows still to be visited in place. takeItem hands
    // over the item, so it must be deleted here. If the load then fails, no library lines are
    // left.
    for (int line = static_cast<int>(sources_.size()) - 1; line >= 0; --line) {
        if (sources_[static_cast<std::size_t>(line)].kind == SourceKind::Library) {
            delete list_->takeItem(line);
            sources_.erase(sources_.begin() + line);
        }
    }
    if (library_.Load(QFile::encodeName(path).toStdString()) != FileStatus::Read) {
        return false;
    }
    for (int m = 0; m < library_.ListedCount(); ++m) {
        AddSource(LibraryToneLine(library_.Listed(m, false)->data.get()), {SourceKind::Library, m});
    }
    return library_.ListedCount() > 0;
}

bool MorphDialog::ChooseFromCollection(const std::string& indexPath) {
    CollectionToneDialog chooser(this, link_.prompter);
    std::string name;
    ToneRecord tone{};
    if (!chooser.Open(indexPath) || chooser.exec() != QDialog::Accepted ||
        !chooser.Chosen(name, tone)) {
        return false;
    }
    // The tone is stored before its row is selected, because setCurrentRow runs SourceChosen,
    // which reads it by index: with two tones already stored, the new one gets index 2. Stored
    // tones are not removed here, so older rows stay valid.
    collectionTones_.push_back(tone);
    AddSource(name, {SourceKind::Collection, static_cast<int>(collectionTones_.size()) - 1});
    list_->setCurrentRow(list_->count() - 1);
    return true;
}

// Named tones are read from the instrument each time, as the image keeps
// only their names; a cancelled request keeps the B there was.
void MorphDialog::FetchNamed(int tone) {
    FetchAnyNamedTone(link_, memory_, mode_, n_, tone, b_);
}

void MorphDialog::SourceChosen(int line) {
    if (line < 0 || line >= static_cast<int>(sources_.size())) {
        return;
    }
    const Source source = sources_[static_cast<std::size_t>(line)];
    // Drops a named tone still waiting from an earlier row; otherwise the timer would fetch it
    // later and replace the B chosen now.
    restingTone_.reset();
    rest_->stop();
    switch (source.kind) {
    case SourceKind::ToneTemp:
        b_ = memory_.toneTemps[static_cast<std::size_t>(source.index)];
        break;
    case SourceKind::Named:
        restingTone_ = source.index;
        // Returns with b_ unchanged: the fetch, the blend and the phrase follow from
        // TakeRestingTone, when the timer fires or another control calls Blend first.
        rest_->start();
        return;
    case SourceKind::Library:
        std::memcpy(b_.data(), library_.Listed(source.index, false)->data.get(), b_.size());
        break;
    case SourceKind::Collection:
        b_ = collectionTones_[static_cast<std::size_t>(source.index)];
        break;
    }
    Apply();
    Audition();
}

// Runs ahead of each Blend, so moving the fader or pressing OK before the wait is over uses the
// row just chosen and not the B before it.
void MorphDialog::TakeRestingTone() {
    rest_->stop();
    if (restingTone_) {
        const int tone = *restingTone_;
        // Cleared before the fetch, so that a Blend arriving while it runs finds nothing waiting
        // and does not request the tone again.
        restingTone_.reset();
        FetchNamed(tone);
        Apply();
        Audition();
    }
}

void MorphDialog::Blend() {
    TakeRestingTone();
    Apply();
}

void MorphDialog::Apply() {
    ToneRecord& tone = memory_.toneTemps[static_cast<std::size_t>(n_)];
    // Computed from a_ and b_, never from what the area holds now, so repeated fader moves do not
    // build on each other and position 0 can be returned to.
    const ToneRecord next =
        set_->Chosen().set.Confine(a_, MorphTone(a_, b_, fader_->value(), locks_->Locks()), true);
    // The order matters: the differences must be found before the area is overwritten, and the
    // bytes are sent from the area, so it must hold the new tone by then.
    const std::vector<ByteRun> runs = ChangedRuns(tone, next);
    tone = next;
    SendRuns(link_, ToneTempAddress(n_, 0), tone.data(), runs);
}

void MorphDialog::SetParameterSets(std::vector<NamedToneSet> sets, int chosen) {
    set_->SetSets(std::move(sets), chosen);
    // Applied directly, so the area follows the new sets without relying on the combo box to
    // signal a changed index.
    Apply();
}

void MorphDialog::SetAudition(const ProgramState& state) {
    audition_ = new PhraseAudition(this, link_, state);
    // The blend follows the fader while it is dragged, but the phrase waits for the release. Steps
    // made by key change the sound without playing it. Call this once: a second call would connect
    // again and run Audition twice per release.
    connect(fader_, &QSlider::sliderReleased, this, &MorphDialog::Audition);
}

void MorphDialog::Audition() {
    if (audition_) {
        std::string unplayable; // Setup refuses a phrase that cannot be played
        audition_->Play(n_, unplayable);
    }
}

const NamedToneSet& MorphDialog::ParameterSet() const {
    return set_->Chosen();
}

void MorphDialog::ShowPosition(int position) {
    // Multiplies before the integer division; the other way round, each position below kMorphEnd
    // would show 0. Halfway gives "A 50 % B".
    position_->setText(QString::fromLatin1(kPositionText).arg(position * kPercent / kMorphEnd));
}

// OK keeps the blend with the B on the list's cursor.
void MorphDialog::accept() {
    // Takes a named tone that is still waiting, so a quick OK does not close with the previous B.
    Blend();
    QDialog::accept();
}

void MorphDialog::reject() {
    if (audition_) {
        audition_->Stop();
    }
    // The timer must be stopped and the waiting tone dropped, or a late Blend could overwrite the
    // restored bytes.
    rest_->stop();
    restingTone_.reset();
    ToneRecord& tone = memory_.toneTemps[static_cast<std::size_t>(n_)];
    // Compares with the area as it is now, so just the bytes where the last blend differs from A
    // are sent back.
    const std::vector<ByteRun> runs = ChangedRuns(tone, a_);
    tone = a_;
    SendRuns(link_, ToneTempAddress(n_, 0), tone.data(), runs);
    QDialog::reject();
}

} // namespace varnock
