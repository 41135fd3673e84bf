/*
 * Searches for a tone by ear: a ToneExplorer supplies rounds of candidates, and the user hears
 * them, marks the best and asks for the next round. Restart builds the explorer from the parents,
 * the settings and the seed, and ShowRound resets the cells for its current round. Audition puts a
 * candidate into the part's temporary area and plays the phrase; heard_, when set, names the
 * candidate the area holds, and keeping works on that one. The area changes outside the history's
 * steps until accept makes the result a step or reject puts the original back.
 */
#include "gui/toneedit/HillClimberDialog.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

#include "core/collection/CollectionIndex.h"
#include "core/collection/FavouriteTone.h"
#include "core/history/History.h"
#include "core/midi/Clock.h"
#include "core/midi/MidiLink.h"
#include "core/midi/Prompter.h"
#include "core/midi/RequestData.h"
#include "core/select/SelectionActions.h"
#include "core/select/SelectionLines.h"
#include "core/synth/SynthMemory.h"
#include "core/tone/ChangedRuns.h"
#include "gui/dialogs/CollectionToneDialog.h"
#include "gui/dialogs/SelectPatchToneDialog.h"
#include "gui/state/HelpWindow.h"
#include "gui/state/PhraseAudition.h"
#include "gui/state/ProgramState.h"
#include "gui/state/ToneSetSettings.h"
#include "gui/toneedit/ToneSetCombo.h"
#include "gui/widgets/DialogFrame.h"

namespace varnock {

namespace {

constexpr const char* kSetText = "&Parameter set:";
constexpr const char* kAmountText = "&Amount:";
constexpr const char* kCountText = "&Candidates:";
constexpr const char* kParentsText = "Parents: %1";
constexpr const char* kParentSourceText = "Mo&re parents:";
constexpr const char* kAddParentText = "A&dd";
constexpr const char* kCollectionText = "Coll&ection...";
constexpr const char* kBestText = "Best";
constexpr const char* kNextText = "&Next round";
constexpr const char* kBackText = "&Back";
constexpr const char* kKeepText = "&Keep";
constexpr const char* kCloseText = "C&lose";
constexpr const char* kFavouriteText = "Add to &Favourites";
constexpr const char* kFavouriteDoneText = "Round %1: candidate %2 is among the Collection's "
                                           "favourites, in %3.";
constexpr const char* kFavouriteComment = "Hill Climber, round %1";
constexpr const char* kRoundText = "Round %1: click a candidate or type its number to hear it, "
                                   "mark the best one to three.";
constexpr const char* kHeardText = "Round %1: candidate %2.";
constexpr const char* kPhraseWrongText = "Round %1: candidate %2 sent; the audition phrase "
                                         "cannot be played: %3";
constexpr int kColumns = 4;
// Long enough to type a second digit, short enough not to hold the first.
constexpr int kTypingMs = 1000;
constexpr int kNamedTones = SelectPatchToneDialog::kNamedTones;

enum class SourceKind { ToneTemp, Named };

} // namespace

HillClimberDialog::HillClimberDialog(QWidget* parent, MidiLink& link, SynthMemory& memory,
                                     ProgramState& state, int n, std::uint32_t seed)
    : QDialog(parent, kDialogFrame), link_(link), memory_(memory), state_(state), n_(n),
      seed_(seed), original_(memory.toneTemps[static_cast<std::size_t>(n)]),
      audition_(new PhraseAudition(this, link, state)), keyboardSuspension_(state.keyboardEnabled) {
    setWindowTitle(QString::fromLatin1(kCaption));
    SetWindowHelp(this, kHelpContext);
    // The original tone is the first parent, so a round can be made before the user adds any
    // other.
    parents_.push_back(original_);
    parentNames_.push_back(LibraryToneLine(original_.data()));

    const ToneSetSettings sets(state.settingsPath);
    set_ = new ToneSetCombo(this, sets.Sets(), sets.Chosen(ExploreTool::Climber));
    set_->setObjectName(QStringLiteral("climbSet"));
    amount_ = new QSpinBox(this);
    amount_->setObjectName(QStringLiteral("climbAmount"));
    amount_->setRange(1, kFullMutation);
    amount_->setSuffix(QStringLiteral(" %"));
    amount_->setValue(ExploreSettings{}.amount);
    count_ = new QSpinBox(this);
    count_->setObjectName(QStringLiteral("climbCount"));
    count_->setRange(2, kMaxCandidates);
    count_->setValue(kDefaultCandidateCount);
    for (QWidget* setting : {static_cast<QWidget*>(set_), static_cast<QWidget*>(amount_),
                             static_cast<QWidget*>(count_)}) {
        setting->setToolTip(QStringLiteral("Takes effect from the next round."));
    }
    // These handlers use explorer_ unguarded, but Restart makes it only at the end of the
    // constructor. The fields therefore get their first values before their signals are connected.
    connect(set_, &QComboBox::currentIndexChanged, this, [this] {
        explorer_->SetSettings(Settings());
        // The choice is stored at once and stays stored when the dialog is cancelled.
        ToneSetSettings(state_.settingsPath).Choose(ExploreTool::Climber, set_->Chosen().name);
    });
    connect(amount_, &QSpinBox::valueChanged, this, [this] { explorer_->SetSettings(Settings()); });
    connect(count_, &QSpinBox::valueChanged, this, [this] { explorer_->SetSettings(Settings()); });

    parentsText_ = new QLabel(this);
    parentsText_->setObjectName(QStringLiteral("climbParents"));
    parentSource_ = new QComboBox(this);
    parentSource_->setObjectName(QStringLiteral("climbParentSource"));
    // Each entry carries a QPoint used as a pair, x for the kind of source and y for its number:
    // part 3 becomes (0, 3), named tone 3 becomes (1, 3).
    for (int part = 0; part < kToneTempCount; ++part) {
        if (part != n) {
            parentSource_->addItem(
                QString::fromLatin1(PartToneLine(part).c_str()),
                QVariant::fromValue(QPoint(static_cast<int>(SourceKind::ToneTemp), part)));
        }
    }
    for (int tone = 0; tone < kNamedTones; ++tone) {
        parentSource_->addItem(
            QString::fromLatin1(ToneLine(memory, tone).c_str()),
            QVariant::fromValue(QPoint(static_cast<int>(SourceKind::Named), tone)));
    }
    addParent_ = new QPushButton(QString::fromLatin1(kAddParentText), this);
    addParent_->setObjectName(QStringLiteral("climbAddParent"));
    addParent_->setAutoDefault(false);
    connect(addParent_, &QPushButton::clicked, this, &HillClimberDialog::AddChosenParent);
    addCollection_ = new QPushButton(QString::fromLatin1(kCollectionText), this);
    addCollection_->setObjectName(QStringLiteral("climbCollection"));
    addCollection_->setAutoDefault(false);
    connect(addCollection_, &QPushButton::clicked, this, &HillClimberDialog::AddCollectionParent);

    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("climbStatus"));
    status_->setWordWrap(true);
    next_ = new QPushButton(QString::fromLatin1(kNextText), this);
    next_->setObjectName(QStringLiteral("climbNext"));
    // The one button that keeps autoDefault, so Enter asks for the next round even while another
    // button has the focus.
    connect(next_, &QPushButton::clicked, this, &HillClimberDialog::NextRound);
    back_ = new QPushButton(QString::fromLatin1(kBackText), this);
    back_->setObjectName(QStringLiteral("climbBack"));
    back_->setAutoDefault(false);
    connect(back_, &QPushButton::clicked, this, &HillClimberDialog::Back);
    keep_ = new QPushButton(QString::fromLatin1(kKeepText), this);
    keep_->setObjectName(QStringLiteral("climbKeep"));
    keep_->setAutoDefault(false);
    connect(keep_, &QPushButton::clicked, this, &HillClimberDialog::accept);
    favourite_ = new QPushButton(QString::fromLatin1(kFavouriteText), this);
    favourite_->setObjectName(QStringLiteral("climbFavourite"));
    favourite_->setAutoDefault(false);
    connect(favourite_, &QPushButton::clicked, this, &HillClimberDialog::KeepFavourite);
    auto* close = new QPushButton(QString::fromLatin1(kCloseText), this);
    close->setObjectName(QStringLiteral("climbClose"));
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &HillClimberDialog::reject);

    auto* settings = new QHBoxLayout;
    for (auto [text, field] : {std::pair{kSetText, static_cast<QWidget*>(set_)},
                               std::pair{kAmountText, static_cast<QWidget*>(amount_)},
                               std::pair{kCountText, static_cast<QWidget*>(count_)}}) {
        auto* label = new QLabel(QString::fromLatin1(text), this);
        label->setBuddy(field);
        settings->addWidget(label);
        settings->addWidget(field);
    }
    settings->addStretch();
    auto* parents = new QHBoxLayout;
    auto* sourceLabel = new QLabel(QString::fromLatin1(kParentSourceText), this);
    sourceLabel->setBuddy(parentSource_);
    parents->addWidget(sourceLabel);
    parents->addWidget(parentSource_, 1);
    parents->addWidget(addParent_);
    parents->addWidget(addCollection_);
    auto* grid = new QGridLayout;
    BuildCells();
    for (int i = 0; i < kMaxCandidates; ++i) {
        auto* cell = new QVBoxLayout;
        cell->addWidget(cells_[static_cast<std::size_t>(i)].play);
        cell->addWidget(cells_[static_cast<std::size_t>(i)].best);
        // With four columns, candidate 7 has index 6 and lands in row 1, column 2, both counted
        // from 0.
        grid->addLayout(cell, i / kColumns, i % kColumns);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(next_);
    buttons->addWidget(back_);
    buttons->addStretch();
    buttons->addWidget(favourite_);
    buttons->addWidget(keep_);
    buttons->addWidget(close);
    auto* column = new QVBoxLayout(this);
    column->addLayout(settings);
    column->addWidget(parentsText_);
    column->addLayout(parents);
    column->addLayout(grid, 1);
    column->addWidget(status_);
    column->addLayout(buttons);
    // A key press goes to the widget with the focus, so the filter sits on the children to catch
    // digits wherever the focus is. Spin boxes are left out because they need the typed digits for
    // their own values.
    for (QWidget* child : findChildren<QWidget*>()) {
        if (!qobject_cast<QAbstractSpinBox*>(child)) {
            child->installEventFilter(this);
        }
    }
    // Comes after the widgets are built, since it reads the settings from them and sets up the
    // cells and buttons for the first round.
    Restart();
    cells_.front().play->setFocus();
}

// Ends the notes also when the dialog is destroyed without accept or reject.
HillClimberDialog::~HillClimberDialog() {
    audition_->Stop();
}

void HillClimberDialog::BuildCells() {
    // Makes the largest number of cells once; ShowRound hides those a smaller round does not fill,
    // so cell and candidate share an index.
    for (int i = 0; i < kMaxCandidates; ++i) {
        const QString number = QString::number(i + 1);
        Cell cell;
        cell.play = new QPushButton(number, this);
        cell.play->setObjectName(QStringLiteral("candidate") + number);
        cell.play->setAccessibleName(QStringLiteral("Candidate ") + number);
        cell.play->setAutoDefault(false);
        // Down while it is the one heard, so the eye finds it again.
        cell.play->setCheckable(true);
        cell.play->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        connect(cell.play, &QPushButton::clicked, this, [this, i] { Audition(i); });
        cell.best = new QCheckBox(QString::fromLatin1(kBestText), this);
        cell.best->setObjectName(QStringLiteral("best") + number);
        cell.best->setAccessibleName(QStringLiteral("Best ") + number);
        connect(cell.best, &QCheckBox::toggled, this, &HillClimberDialog::MarksChanged);
        cells_.push_back(cell);
    }
}

ExploreSettings HillClimberDialog::Settings() const {
    ExploreSettings settings;
    settings.set = set_->Chosen().set;
    settings.amount = amount_->value();
    settings.count = count_->value();
    return settings;
}

// Adding a parent comes through here as well, so it discards the explorer with its rounds and
// marks and begins again from the whole parent list, with the same seed and the settings now in
// the fields.
void HillClimberDialog::Restart() {
    explorer_ = std::make_unique<ToneExplorer>(parents_, Settings(), seed_);
    QStringList names;
    for (const std::string& name : parentNames_) {
        names << QString::fromLatin1(name.c_str()).trimmed();
    }
    parentsText_->setText(QString::fromLatin1(kParentsText).arg(names.join(QStringLiteral(", "))));
    const bool room = static_cast<int>(parents_.size()) < kMaxExploreParents;
    addParent_->setEnabled(room);
    addCollection_->setEnabled(room);
    ShowRound();
}

// Tone and name go in together, so the two lists keep the same length and order. False means the
// list was full and nothing has changed, not even the current round.
bool HillClimberDialog::AddParent(const std::string& name, const ToneRecord& tone) {
    if (static_cast<int>(parents_.size()) >= kMaxExploreParents) {
        return false;
    }
    parents_.push_back(tone);
    parentNames_.push_back(name);
    Restart();
    return true;
}

void HillClimberDialog::AddChosenParent() {
    const QPoint source = parentSource_->currentData().toPoint();
    ToneRecord tone{};
    // Another part's tone is copied from memory, while a named one may need a request to the
    // instrument; if that fails, the parents and the round stay as they are.
    if (static_cast<SourceKind>(source.x()) == SourceKind::ToneTemp) {
        tone = memory_.toneTemps[static_cast<std::size_t>(source.y())];
    } else if (!FetchAnyNamedTone(link_, memory_, mode_, n_, source.y(), tone)) {
        return;
    }
    AddParent(LibraryToneLine(tone.data()), tone);
}

void HillClimberDialog::AddCollectionParent() {
    CollectionToneDialog chooser(this, link_.prompter);
    std::string name;
    ToneRecord tone{};
    // The conditions run in this order: the chooser appears only if the collection opens, and its
    // tone is asked for only after it was accepted.
    if (chooser.Open(DefaultCollectionPath()) && chooser.exec() == QDialog::Accepted &&
        chooser.Chosen(name, tone)) {
        AddParent(name, tone);
    }
}

// Clears what belonged to the round before: marks, the pressed button, the heard candidate and a
// half-typed number. They are kept as indices or numbers, which would now point at other tones.
// The temporary area is left alone and still holds the last candidate heard.
void HillClimberDialog::ShowRound() {
    const int count = static_cast<int>(explorer_->Candidates().size());
    for (int i = 0; i < kMaxCandidates; ++i) {
        const Cell& cell = cells_[static_cast<std::size_t>(i)];
        // Unchecking would call MarksChanged for a half-reset round; it is called once at the end
        // instead. The play buttons need no blocker, as they are connected to clicked, which
        // setChecked does not emit.
        const QSignalBlocker quiet(cell.best);
        cell.best->setChecked(false);
        cell.play->setChecked(false);
        cell.play->setVisible(i < count);
        cell.best->setVisible(i < count);
    }
    heard_.reset();
    typed_.reset();
    status_->setText(QString::fromLatin1(kRoundText).arg(explorer_->RoundNumber()));
    MarksChanged();
}

std::vector<int> HillClimberDialog::Marked() const {
    std::vector<int> marked;
    // Stops at the round's own candidates, so the result holds valid indices from 0 in ascending
    // order.
    for (int i = 0; i < static_cast<int>(explorer_->Candidates().size()); ++i) {
        if (cells_[static_cast<std::size_t>(i)].best->isChecked()) {
            marked.push_back(i);
        }
    }
    return marked;
}

// Refreshes the buttons that depend on the round and on heard_ too, not on the marks alone, so
// ShowRound and Audition also call it once they have changed heard_.
void HillClimberDialog::MarksChanged() {
    const std::size_t marked = Marked().size();
    for (const Cell& cell : cells_) {
        // At the limit the unmarked boxes are disabled, while the marked ones stay enabled so that
        // a mark can be taken back.
        cell.best->setEnabled(cell.best->isChecked() || marked < kMaxExplorePicks);
    }
    next_->setEnabled(marked > 0);
    back_->setEnabled(explorer_->RoundNumber() > 1);
    keep_->setEnabled(heard_.has_value());
    favourite_->setEnabled(heard_.has_value());
}

void HillClimberDialog::NextRound() {
    // If the explorer refuses the marks, the round on screen and its marks stay.
    if (explorer_->NextRound(Marked())) {
        ShowRound();
    }
}

void HillClimberDialog::Back() {
    if (explorer_->Back()) {
        ShowRound();
    }
}

void HillClimberDialog::Audition(int candidate) {
    const std::vector<ToneRecord>& candidates = explorer_->Candidates();
    // An index outside the round is ignored, so heard_ is valid for the current candidates
    // whenever it is set.
    if (candidate < 0 || candidate >= static_cast<int>(candidates.size())) {
        return;
    }
    // The notes still sounding end before their tone changes under them.
    audition_->Stop();
    PutInArea(candidates[static_cast<std::size_t>(candidate)]);
    heard_ = candidate;
    for (int i = 0; i < kMaxCandidates; ++i) {
        // A click toggles a checkable button by itself, so a second click on the candidate heard
        // would raise it; setting them all keeps just that one down.
        cells_[static_cast<std::size_t>(i)].play->setChecked(i == candidate);
    }
    MarksChanged();
    // The space bar then marks what was just heard, and a further digit still reaches the filter
    // on this box.
    cells_[static_cast<std::size_t>(candidate)].best->setFocus();
    const int round = explorer_->RoundNumber();
    std::string error;
    // A phrase that cannot be played undoes nothing: the tone is in the area and counts as heard,
    // so it can still be kept.
    if (audition_->Play(n_, error)) {
        status_->setText(QString::fromLatin1(kHeardText).arg(round).arg(candidate + 1));
    } else {
        status_->setText(QString::fromLatin1(kPhraseWrongText)
                             .arg(round)
                             .arg(candidate + 1)
                             .arg(QString::fromStdString(error)));
    }
}

// The runs compare the area's old bytes with the new tone, so they must be found before the
// assignment. Afterwards the area again matches what was sent, which the next comparison relies
// on; for a tone equal to the area there is nothing to send.
void HillClimberDialog::PutInArea(const ToneRecord& tone) {
    Unrecorded([&] {
        ToneRecord& area = memory_.toneTemps[static_cast<std::size_t>(n_)];
        const std::vector<ByteRun> runs = ChangedRuns(area, tone);
        area = tone;
        SendRuns(link_, ToneTempAddress(n_, 0), area.data(), runs);
    });
}

// Auditions are no history steps, so no step taken meanwhile holds their
// bytes; the kept candidate becomes one.
void HillClimberDialog::Unrecorded(const std::function<void()>& change) {
    if (History* history = state_.storeGuards.history) {
        history->Aside(change);
    } else {
        change();
    }
}

bool HillClimberDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        // A digit with Ctrl or Alt is left to other handlers. Returning true ends the event here,
        // so a combo box with the focus does not also take the digit as a search in its list.
        if (key->modifiers() == Qt::NoModifier && text.size() == 1 && text[0].isDigit()) {
            TypedDigit(text[0].digitValue());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// A digit hears its candidate at once; one that follows within a second
// makes a two-digit number with it when there is such a candidate.
void HillClimberDialog::TypedDigit(int digit) {
    const int count = static_cast<int>(explorer_->Candidates().size());
    const std::uint32_t now = link_.clock.Milliseconds();
    int number = digit;
    // With 12 candidates, 1 is heard at once and remembered; a 2 within the second makes 1 * 10 +
    // 2 = 12, and candidate 12 is heard. A 5 would make 15, which does not exist, so it counts
    // alone and candidate 5 is heard.
    if (typed_ && now - typedAtMs_ <= kTypingMs && *typed_ * 10 + digit <= count) {
        number = *typed_ * 10 + digit;
        typed_.reset();
    } else {
        // A digit is remembered only if a second could follow it: with 12 candidates 1 is, as
        // there is a 10, and 2 is not, as there is no 20.
        typed_ = digit > 0 && digit * 10 <= count ? std::optional<int>(digit) : std::nullopt;
        typedAtMs_ = now;
    }
    // A lone 0 selects nothing, though it can complete a 10.
    if (number >= 1 && number <= count) {
        Audition(number - 1);
    }
}

// Saves the heard candidate while the climb goes on: area, round and parents stay as they are.
// False means that nothing was heard yet or that a box has shown the error.
bool HillClimberDialog::KeepFavourite() {
    if (!heard_) {
        return false;
    }
    const int round = explorer_->RoundNumber();
    const std::string indexPath = DefaultCollectionPath();
    CollectionIndex index;
    std::string written;
    std::string error;
    int result = index.Open(indexPath);
    if (result != kCollectionOk) {
        error = index.Error();
    } else {
        result = KeepFavouriteTone(
            index, FavouriteFolder(indexPath),
            explorer_->Candidates()[static_cast<std::size_t>(*heard_)], link_.deviceId,
            QString::fromLatin1(kFavouriteComment).arg(round).toStdString(), written, error);
    }
    if (result != kCollectionOk) {
        link_.prompter.Show(
            {error, kCaption, PromptIcon::Exclamation, PromptButtons::Ok, PromptButton::Ok, this});
        return false;
    }
    status_->setText(QString::fromLatin1(kFavouriteDoneText)
                         .arg(round)
                         .arg(*heard_ + 1)
                         .arg(QString::fromStdString(written)));
    return true;
}

void HillClimberDialog::accept() {
    // After a new round the area still holds an earlier candidate, but none of this round has been
    // heard, so there is no candidate to name in the step.
    if (!heard_) {
        return;
    }
    audition_->Stop();
    if (History* history = state_.storeGuards.history) {
        // The area already holds the candidate, so nothing is sent here; the changes made aside
        // become a step named, for example, "Keep candidate 3 of round 2".
        history->KeepAside("Keep candidate " + std::to_string(*heard_ + 1) + " of round " +
                           std::to_string(explorer_->RoundNumber()));
    }
    QDialog::accept();
}

void HillClimberDialog::reject() {
    Leave();
    QDialog::reject();
}

// The order matters: the notes end before their tone changes, and the original goes back as one
// more change made aside before the history is told to drop them. If the area still equals the
// original, no bytes differ.
void HillClimberDialog::Leave() {
    audition_->Stop();
    PutInArea(original_);
    if (History* history = state_.storeGuards.history) {
        history->DropAside();
    }
}

} // namespace varnock
