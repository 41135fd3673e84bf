/*
 * Edits a bank in memory through one tabbed slot list per area and carries it to the instrument or
 * to a library file. Each edit alters bank_ first, then calls Changed() so that the models read it
 * again, then writes the status line, which also counts the references that cannot be kept.
 * Sending and saving both turn down an empty bank, ask about such references, and copy the bank
 * into a LibraryList before anything leaves. Refusals, failures and questions go through the
 * Prompter, short outcomes to the status label.
 */
#include "gui/tools/BankWindow.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "core/collection/CollectionIndex.h"
#include "core/history/BackedUpLoad.h"
#include "core/history/ReadBack.h"
#include "core/library/AtomicFileSink.h"
#include "core/library/LibraryFormat.h"
#include "core/library/LibraryList.h"
#include "core/library/ReadLibraryFile.h"
#include "core/library/WriteLibrary.h"
#include "core/midi/MidiLink.h"
#include "core/tone/MemoryWords.h"
#include "gui/library/OpenLibraryDialog.h"
#include "gui/state/HelpWindow.h"
#include "gui/state/OverwriteQuestion.h"
#include "gui/state/ProgramState.h"
#include "gui/widgets/FileTypes.h"
#include "gui/widgets/ProgressBox.h"
#include "gui/widgets/ScreenRoom.h"

namespace varnock {
namespace {

// These four tables are indexed by the BankArea value, so their order must follow the enumerators.
constexpr const char* kTabs[] = {"&Tones", "T&imbres", "&Patches"};
constexpr const char* kOne[] = {"tone", "timbre", "patch"};
constexpr const char* kMany[] = {"tones", "timbres", "patches"};
constexpr const char* kListNames[] = {"Tone slots", "Timbre slots", "Patch slots"};
constexpr const char* kHintText =
    "Add records with \"Add to bank\" in the Collection window, or drag them onto a slot. "
    "Drag a slot, or cut it and paste it on another, to move its record; Delete empties it.";
// Lines of references a question lists; the rest are counted.
constexpr std::size_t kShownProblems = 20;

std::size_t Index(BankArea area) {
    return static_cast<std::size_t>(area);
}

// Names a slot, with its record's name in quotes where there is one. The text is taken from the
// bank as it stands, so a caller reporting what a slot used to hold has to call this before
// changing it.
std::string Named(const Bank& bank, BankArea area, int slot) {
    const std::optional<BankEntry>& entry = bank.At(area, slot);
    return Bank::SlotName(area, slot) +
           (entry && !entry->name.empty() ? " \"" + entry->name + "\"" : std::string());
}

} // namespace

BankWindow::BankWindow(MidiLink& link, SynthMemory& memory, ProgramState& state, Prompter& prompter,
                       CollectionIndex& index, QWidget* parent)
    : QWidget(parent, Qt::Window), link_(link), memory_(memory), state_(state), prompter_(prompter),
      index_(index) {
    setWindowTitle(kTitle);
    SetWindowHelp(this, kHelpContext);
    BuildControls();
}

void BankWindow::BuildControls() {
    tabs_ = new QTabWidget;
    for (int a = 0; a < kBankAreaCount; ++a) {
        const auto area = static_cast<BankArea>(a);
        auto* model = new BankSlotModel(bank_, area, this);
        // Adds the area, which the model's callback leaves out, and passes the slot as an explicit
        // target, so a drop lands where it was let go and not at the list's current row.
        model->OnDrop([this, area](const std::vector<std::int64_t>& ids, int slot) {
            PlaceIds(ids, std::make_pair(area, slot));
        });
        model->OnMove([this, area](int from, int to) { Move(area, from, to); });
        auto* view = new QTableView;
        view->setObjectName(QString("bank") + kMany[a]);
        view->setAccessibleName(kListNames[a]);
        view->setModel(model);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setSelectionMode(QAbstractItemView::SingleSelection);
        view->setDragDropMode(QAbstractItemView::DragDrop);
        view->setDefaultDropAction(Qt::CopyAction);
        view->setDropIndicatorShown(true);
        view->setWordWrap(false);
        view->verticalHeader()->hide();
        view->horizontalHeader()->setStretchLastSection(true);
        models_[Index(area)] = model;
        views_[Index(area)] = view;
        tabs_->addTab(view, kTabs[a]);
    }
    // A tab's mnemonic leads straight into its list, where the keys work.
    tabs_->setFocusPolicy(Qt::NoFocus);
    tabs_->tabBar()->setFocusPolicy(Qt::NoFocus);
    // Tabs are added in area order, so the tab index is also the index of the view that takes the
    // focus.
    connect(tabs_, &QTabWidget::currentChanged, this,
            [this](int index) { views_[static_cast<std::size_t>(index)]->setFocus(); });
    auto* hint = new QLabel(kHintText);
    hint->setWordWrap(true);
    status_ = new QLabel;
    status_->setObjectName("bankStatus");
    status_->setWordWrap(true);

    auto* empty = new QPushButton("&Empty slot");
    auto* cut = new QPushButton("C&ut");
    auto* paste = new QPushButton("P&aste");
    auto* send = new QPushButton("&Send to instrument");
    auto* open = new QPushButton("&Open...");
    auto* save = new QPushButton("Sa&ve as...");
    auto* close = new QPushButton("&Close");
    connect(empty, &QPushButton::clicked, this, &BankWindow::EmptySlot);
    connect(cut, &QPushButton::clicked, this, &BankWindow::Cut);
    connect(paste, &QPushButton::clicked, this, &BankWindow::Paste);
    connect(send, &QPushButton::clicked, this, &BankWindow::Send);
    connect(open, &QPushButton::clicked, this, &BankWindow::AskOpenPath);
    connect(save, &QPushButton::clicked, this, &BankWindow::AskSavePath);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    const std::pair<QKeySequence, void (BankWindow::*)()> keys[] = {
        {QKeySequence(Qt::Key_Delete), &BankWindow::EmptySlot},
        {QKeySequence(Qt::CTRL | Qt::Key_X), &BankWindow::Cut},
        {QKeySequence(Qt::CTRL | Qt::Key_V), &BankWindow::Paste},
    };
    // A QShortcut works by default anywhere in its window, so these keys act on the current list
    // even while a button has the focus.
    for (const auto& [key, action] : keys) {
        auto* shortcut = new QShortcut(key, this);
        connect(shortcut, &QShortcut::activated, this, action);
    }

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(empty);
    buttons->addWidget(cut);
    buttons->addWidget(paste);
    buttons->addStretch(1);
    buttons->addWidget(send);
    buttons->addWidget(open);
    buttons->addWidget(save);
    buttons->addWidget(close);
    // Laying out the widgets made above without a parent makes them children of the window, which
    // then deletes them.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(hint);
    layout->addWidget(tabs_, 1);
    layout->addWidget(status_);
    layout->addLayout(buttons);
    // Walks the view and model of every area, so it has to come after the loop that creates them.
    Changed();
    for (int a = 0; a < kBankAreaCount; ++a) {
        SetCurrentSlot(static_cast<BankArea>(a), 0);
    }
    resize(QSize(900, 600).boundedTo(ScreenRoom(*this)));
}

BankArea BankWindow::CurrentArea() const {
    return static_cast<BankArea>(std::max(tabs_->currentIndex(), 0));
}

// With no current row, as right after a model reset, row() is -1 and slot 0 is given instead.
int BankWindow::CurrentSlot(BankArea area) const {
    return std::max(views_[Index(area)]->currentIndex().row(), 0);
}

void BankWindow::SetCurrentSlot(BankArea area, int slot) {
    QTableView* view = views_[Index(area)];
    const QModelIndex index = view->model()->index(slot, 0);
    view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                       QItemSelectionModel::Rows);
    view->scrollTo(index);
}

QString BankWindow::Status() const {
    return status_->text();
}

// Resetting a model loses its current row: each view keeps its own.
void BankWindow::Changed() {
    std::array<int, kBankAreaCount> current{};
    for (int a = 0; a < kBankAreaCount; ++a) {
        current[static_cast<std::size_t>(a)] = CurrentSlot(static_cast<BankArea>(a));
    }
    for (int a = 0; a < kBankAreaCount; ++a) {
        models_[static_cast<std::size_t>(a)]->Changed();
        SetCurrentSlot(static_cast<BankArea>(a), current[static_cast<std::size_t>(a)]);
        // The last column takes the room that is left.
        QTableView* view = views_[static_cast<std::size_t>(a)];
        for (int column = 0; column + 1 < view->model()->columnCount(); ++column) {
            view->resizeColumnToContents(column);
        }
    }
}

// Sorts the records into one queue per area, then fills each area upward from its starting slot,
// overwriting as it goes and stopping at the last slot. A target applies to its own area alone:
// with a timbre slot as target, tones among the records still go in from the tone list's current
// slot.
void BankWindow::Place(const std::vector<IndexedRecord>& records,
                       std::optional<std::pair<BankArea, int>> target) {
    std::array<std::vector<BankEntry>, kBankAreaCount> byArea;
    for (BankEntry& entry : BankEntries(records)) {
        // Relies on BankEntries giving only kinds that have an area. When it gives no entries at
        // all, said stays empty and the message after the loop is shown.
        byArea[Index(*Bank::AreaFor(entry.kind))].push_back(std::move(entry));
    }
    std::vector<std::string> said;
    std::optional<int> shown;
    for (int a = 0; a < kBankAreaCount; ++a) {
        const auto area = static_cast<BankArea>(a);
        std::vector<BankEntry>& entries = byArea[Index(area)];
        if (entries.empty()) {
            continue;
        }
        const int first = target && target->first == area ? target->second : CurrentSlot(area);
        int slot = first;
        std::vector<std::string> replaced;
        for (BankEntry& entry : entries) {
            if (slot >= Bank::SlotCount(area)) {
                break;
            }
            // The old record has to be named before Put overwrites it.
            if (bank_.At(area, slot)) {
                replaced.push_back(Named(bank_, area, slot));
            }
            bank_.Put(area, slot++, std::move(entry));
        }
        // The loop leaves slot one past the last one filled. In an area of 64 slots, five entries
        // starting at index 62 fill 62 and 63 and leave slot at 64, so placed is 2 and 3 are
        // reported as not fitting.
        const auto placed = static_cast<std::size_t>(slot - first);
        std::string text = std::to_string(placed) + " " + (placed == 1 ? kOne[a] : kMany[a]) +
                           " in " + Bank::SlotName(area, first) +
                           (placed > 1 ? " to " + Bank::SlotName(area, slot - 1) : "");
        for (std::size_t i = 0; i < replaced.size(); ++i) {
            text += (i == 0 ? ", replacing " : ", ") + replaced[i];
        }
        if (placed < entries.size()) {
            text += "; " + std::to_string(entries.size() - placed) + " more did not fit after " +
                    Bank::SlotName(area, Bank::SlotCount(area) - 1);
        }
        said.push_back(text);
        // The cursor goes to the slot after the last one filled, so the next records added carry
        // on from there. At the end of the area it stays on the last slot, which the next addition
        // would replace. Changed() below keeps the row set here.
        SetCurrentSlot(area, std::min(slot, Bank::SlotCount(area) - 1));
        // The first area that received records is the one whose tab is brought to the front.
        if (!shown) {
            shown = a;
        }
    }
    if (said.empty()) {
        Tell("Only tones, timbres and patches go into a bank.");
        return;
    }
    tabs_->setCurrentIndex(*shown);
    Changed();
    std::string text;
    for (const std::string& line : said) {
        text += (text.empty() ? "" : ". ") + line;
    }
    Say(text + ".");
}

void BankWindow::PlaceIds(const std::vector<std::int64_t>& ids,
                          std::optional<std::pair<BankArea, int>> target) {
    std::vector<IndexedRecord> records;
    if (ids.empty()) {
        return;
    }
    // All or nothing: when the index reports an error, none of the records is placed and the
    // index's own words are shown.
    if (index_.Records(ids, records) != kCollectionOk) {
        Tell(index_.Error());
        return;
    }
    Place(records, target);
}

void BankWindow::EmptySlot() {
    const BankArea area = CurrentArea();
    const int slot = CurrentSlot(area);
    if (!bank_.At(area, slot)) {
        return;
    }
    // Read while the slot is still filled; after Clear the record's name is gone from the bank.
    const std::string named = Named(bank_, area, slot);
    bank_.Clear(area, slot);
    Changed();
    Say(named + " emptied.");
}

void BankWindow::Cut() {
    const BankArea area = CurrentArea();
    const int slot = CurrentSlot(area);
    if (!bank_.At(area, slot)) {
        status_->setText("Choose a filled slot to move.");
        return;
    }
    // Only the position is remembered. The record stays in its slot, so a cut that is never pasted
    // changes nothing, and a paste moves whatever that slot holds by then.
    cut_ = std::make_pair(area, slot);
    status_->setText(QString::fromStdString("Moving " + Named(bank_, area, slot) +
                                            ": choose its new slot and paste it there."));
}

void BankWindow::Paste() {
    const BankArea area = CurrentArea();
    // A cut made in another list is refused but kept, so it can still be pasted after going back
    // to its tab.
    if (!cut_ || cut_->first != area) {
        status_->setText("Cut a slot of this list first.");
        return;
    }
    const int from = cut_->second;
    // A cut serves one paste. It is used up even when pasted onto its own slot, where Move()
    // returns without doing anything.
    cut_.reset();
    Move(area, from, CurrentSlot(area));
}

void BankWindow::Move(BankArea area, int from, int to) {
    // The source may come from dragged data, so its range is checked here. The destination must
    // already be a slot of the area: canDropMimeData has checked it for a drop, and Paste() passes
    // the current row.
    if (from == to || from < 0 || from >= Bank::SlotCount(area)) {
        return;
    }
    // Both names are taken before the swap, since afterwards each slot holds the other's record.
    const std::string moved = Named(bank_, area, from);
    const bool exchanged = bank_.At(area, to).has_value();
    const std::string other = Named(bank_, area, to);
    // One call serves both cases: onto a filled slot the two records change places, onto an empty
    // one the source slot becomes empty.
    bank_.Swap(area, from, to);
    Changed();
    // Has to follow Changed(), which puts the cursor back on the row it was on; this makes it
    // follow the moved record.
    SetCurrentSlot(area, to);
    Say(moved + " moved to " + Bank::SlotName(area, to) +
        (exchanged ? ", and " + other + " to " + Bank::SlotName(area, from) : std::string()) + ".");
}

// What changed, and how many references cannot be kept now.
void BankWindow::Say(const std::string& text) {
    // Counts afresh over the whole bank, not just the area that was edited, so it has to be called
    // after the bank has changed.
    const std::size_t problems = bank_.Problems().size();
    std::string said = text;
    if (problems > 0) {
        said +=
            " " + std::to_string(problems) +
            (problems == 1 ? " tone reference cannot be kept" : " tone references cannot be kept") +
            ": see the Note column.";
    }
    status_->setText(QString::fromStdString(said));
}

// The verb passed in opens the closing question: "Send" gives "Send the bank all the same?". A
// bank without problems passes with no question, and No is the default answer.
bool BankWindow::MayGoWith(const char* what) {
    const std::vector<BankProblem> problems = bank_.Problems();
    if (problems.empty()) {
        return true;
    }
    std::string text = "These tone references of the bank cannot be kept:";
    for (std::size_t i = 0; i < problems.size() && i < kShownProblems; ++i) {
        text += "\n" + problems[i].text + ".";
    }
    // With 25 problems, 20 are listed and the text ends in "and 5 more."
    if (problems.size() > kShownProblems) {
        text += "\nand " + std::to_string(problems.size() - kShownProblems) + " more.";
    }
    text += std::string("\n\n") + what + " the bank all the same?";
    return prompter_.Show({text, kTitle, PromptIcon::Exclamation, PromptButtons::YesNo,
                           PromptButton::No, static_cast<QWidget*>(this)}) == PromptButton::Yes;
}

// Two questions can come before the load, one on references that cannot be kept and one on
// overwriting. A refusal of either returns false before anything is sent and leaves the status
// line as it was.
bool BankWindow::Send() {
    if (bank_.Empty()) {
        Tell(kEmptyText);
        return false;
    }
    if (!MayGoWith("Send")) {
        return false;
    }
    LibraryList library;
    // The library is built before the overwrite question because that question names the kinds of
    // record found in it.
    bank_.AppendTo(library);
    if (!AskBeforeOverwrite(state_, prompter_,
                            OpenLibraryDialog::ReplacesText(LibraryKinds(library)).toStdString(),
                            this)) {
        return false;
    }
    // Notes the address range of each entry, from which the closing message words what was sent.
    std::vector<AddressSpan> spans;
    for (const LibraryEntry& entry : library) {
        spans.push_back({entry.address, entry.length});
    }
    ProgressBox progress(this);
    QWidget* owner = this;
    const int loaded = LoadWithBackup(link_, memory_, state_.storeGuards, {library, name_},
                                      {this, &progress, &progress, owner});
    // Called before the result is looked at, because a load that was cancelled or failed may have
    // left a step in the history as well.
    if (sent_) {
        sent_();
    }
    if (loaded != kLoadVerified) {
        // The load engine has told what became of it.
        status_->setText(loaded == kLoadCancelled ? "Nothing was sent." : "");
        return false;
    }
    // The words about verifying are added only when that guard is on, so the message claims no
    // check that was not made.
    const std::string done = "Sent " + name_ + ": " + CoverageWords(spans) +
                             (state_.storeGuards.verify ? kVerifiedSuffix : "");
    status_->setText(QString::fromStdString(done + "."));
    state_.ConfirmDone(done);
    return true;
}

bool BankWindow::SaveAs(const QString& path) {
    // The file functions take plain byte strings, so the path is first put into the platform's
    // file name encoding.
    const std::string target = QFile::encodeName(path).toStdString();
    const auto type = FileTypeForPath(target);
    if (bank_.Empty()) {
        Tell(kEmptyText);
        return false;
    }
    // The file type comes from the ending of the name alone, so a name with no known ending is
    // turned down before any question is asked or file opened.
    if (!type) {
        Tell("Choose a name ending in " + LibraryExtensions() + ".");
        return false;
    }
    if (!MayGoWith("Save")) {
        return false;
    }
    LibraryList library;
    bank_.AppendTo(library);
    AtomicFileSink sink(target);
    bool written = sink.Open();
    if (written) {
        const WriteLibraryResult result = WriteLibrary(library, link_.deviceId, *type, "", sink);
        // Commit() is reached only when the writer succeeded and skipped no record. A file lacking
        // part of the bank thus counts as not written, and the user is told so.
        written = result.ok && result.skipped.empty() && sink.Commit();
    }
    if (!written) {
        Tell("The file " + target + " cannot be written.");
        return false;
    }
    // Set only once the file is written, so a failed save leaves the name that later sends use
    // unchanged.
    name_ = QFileInfo(path).fileName().toStdString();
    status_->setText(QString("Saved the bank as %1.").arg(path));
    return true;
}

bool BankWindow::OpenFile(const QString& path) {
    // An empty bank has nothing to lose, so the question is left out.
    if (!bank_.Empty() &&
        prompter_.Show({"Opening a file replaces everything in the bank. Go on?", kTitle,
                        PromptIcon::Question, PromptButtons::YesNo, PromptButton::No,
                        static_cast<QWidget*>(this)}) != PromptButton::Yes) {
        return false;
    }
    // Reads straight into bank_. The failure path below returns without Changed(), which is right
    // only as long as ReadBankFile leaves the bank alone unless it reports Read.
    const BankFileResult result = ReadBankFile(QFile::encodeName(path).toStdString(), bank_);
    if (result.status != FileStatus::Read) {
        Tell(path.toStdString() + ": " + FileStatusText(result.status) + ".");
        return false;
    }
    // The remembered slot belonged to the old contents; pasting it now would move a record the
    // user never picked.
    cut_.reset();
    name_ = QFileInfo(path).fileName().toStdString();
    Changed();
    std::string text = "Opened " + name_ + ": " + std::to_string(result.placed) +
                       (result.placed == 1 ? " record" : " records");
    if (result.leftOut > 0) {
        text += "; " + std::to_string(result.leftOut) +
                " of temporary areas or the system area have no slot here and were left out";
    }
    Say(text + ".");
    return true;
}

void BankWindow::AskOpenPath() {
    const QString path =
        QFileDialog::getOpenFileName(this, "Open bank", {}, "Library files (*.syx *.mid)");
    // The path is empty when the dialog was cancelled. The result of OpenFile is not needed, as it
    // has told the user itself.
    if (!path.isEmpty()) {
        OpenFile(path);
    }
}

// The name is asked for first; whether the bank is empty and whether the ending is known are
// checked afterwards in SaveAs().
void BankWindow::AskSavePath() {
    const QString path = QFileDialog::getSaveFileName(this, "Save bank", {}, LibraryFilesType());
    if (!path.isEmpty()) {
        SaveAs(path);
    }
}

// Reached through the private EditorRefresher base, which Send() hands to the load, and passed on
// to whoever registered with OnAreasChanged().
void BankWindow::RefreshEditor() {
    if (areasChanged_) {
        areasChanged_();
    }
}

void BankWindow::Tell(const std::string& text) {
    prompter_.Show({text, kTitle, PromptIcon::Exclamation, PromptButtons::Ok, PromptButton::Ok,
                    static_cast<QWidget*>(this)});
}

} // namespace varnock
