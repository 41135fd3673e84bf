/*
 * Runs the window that lists a scanned collection of records, sounds them on the instrument, and
 * stores, compares or exports them. Folders go to a worker thread that fills the index over its
 * own connection, while the window searches the same index page by page into the table model.
 * Making a row current copies its record into the instrument's temporary areas, after the first
 * change to an area has saved what was there. OK and a completed Store keep the auditioned bytes,
 * and closing the window exchanges the saved ones back in. The counter listing_ ties pending pages
 * to the list they belong to, and open_ gates searching and scanning until Open has succeeded.
 */
#include "gui/tools/CollectionWindow.h"
#include "gui/widgets/FileTypes.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QShortcut>
#include <QSplitter>
#include <QTableView>
#include <QThread>
#include <QVBoxLayout>

#include <algorithm>

#include "core/collection/RecordDiff.h"
#include "core/collection/RecordLibrary.h"
#include "core/history/History.h"
#include "core/library/AtomicFileSink.h"
#include "core/library/FileStatus.h"
#include "core/library/LibraryFormat.h"
#include "core/library/LibraryList.h"
#include "core/library/WriteLibrary.h"
#include "core/midi/MidiLink.h"
#include "core/midi/Prompter.h"
#include "core/select/SelectionActions.h"
#include "core/synth/MemoryMap.h"
#include "gui/dialogs/SavePatchDialog.h"
#include "gui/dialogs/SaveTimbreDialog.h"
#include "gui/dialogs/SaveToneDialog.h"
#include "gui/state/PhraseAudition.h"
#include "gui/state/ProgramState.h"
#include "gui/tools/UnreadFilesDialog.h"
#include "gui/widgets/ScreenRoom.h"

namespace varnock {
namespace {

// The first entries of the two filter boxes. Search takes index 0 as no filter, so these must stay
// first.
constexpr const char* kAllKinds = "All kinds";
constexpr const char* kAllCategories = "All categories";
// Lines of differences a box shows; the rest are counted.
constexpr std::size_t kShownDifferences = 40;
// Order of the kind box after its first entry: Search reads index i as kKinds[i - 1], so index 2
// is Timbre. The box is filled from this same array, which keeps the two in step.
constexpr RecordKind kKinds[] = {RecordKind::Tone, RecordKind::Timbre, RecordKind::Patch,
                                 RecordKind::System};
// In Performance mode the first two tone temporary areas are Upper and Lower.
constexpr const char* kAuditionAreas[] = {"Part 1 / Upper", "Part 2 / Lower", "Part 3", "Part 4",
                                          "Part 5",         "Part 6",         "Part 7", "Part 8"};
// Keys of the saved areas beside the tone temporary areas' 0-7.
constexpr int kTimbreAreasKey = 100;
// Must differ from kTimbreAreasKey and from each part's index, as all of them go into the one set
// savedKeys_.
constexpr int kPatchAreasKey = 101;

// Encodes the path as Qt does for file names, which need not be the UTF-8 that toStdString alone
// would give. Scanned folders and export targets both pass through here before the core sees them.
std::string PathBytes(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

} // namespace

// The folder list can be filled from the settings only after BuildControls has made it. Nothing is
// searched yet: open_ is still false, and the owner has to call Open first.
CollectionWindow::CollectionWindow(MidiLink& link, SynthMemory& memory, ProgramState& state,
                                   Prompter& prompter, const QString& settingsPath, QWidget* parent)
    : QWidget(parent, Qt::Window), link_(link), memory_(memory), state_(state), prompter_(prompter),
      settingsPath_(settingsPath) {
    setWindowTitle(kTitle);
    phrase_ = new PhraseAudition(this, link_, state_);
    BuildControls();
    // As Cancel: auditions are taken back.
    new QShortcut(QKeySequence(Qt::Key_Escape), this, this, &QWidget::close);
    SetFolders(QSettings(settingsPath_, QSettings::IniFormat).value(kFoldersKey).toStringList());
    pollTimer_.setInterval(kPollIntervalMs);
    connect(&pollTimer_, &QTimer::timeout, this, &CollectionWindow::ShowProgress);
}

// A running scan is told to stop and then waited for, since a QThread must not be destroyed while
// it runs. The wait lasts until the scan next calls its progress function and sees the flag.
CollectionWindow::~CollectionWindow() {
    if (scanThread_) {
        scan_->cancel = true;
        scanThread_->wait();
    }
}

// Opens the index, offering a rebuild only when the index says one would help. When the rebuild is
// declined or fails, the index is closed, Scan stays disabled and false is returned. On success
// the tree, the list and the count of unread files are filled at once.
bool CollectionWindow::Open(const std::string& path) {
    open_ = index_.Open(path) == kCollectionOk;
    // A full disk, a lock or a file the user may not write is told as it
    // is: a rebuild would mend none of them.
    if (!open_ && !index_.RebuildHelps()) {
        Tell(index_.Error());
    } else if (!open_ &&
               Ask(index_.Error() + (index_.NotesReadable() ? "" : kNotesLostText) +
                   "\n\nRebuild the collection now? Without it Varnock goes on as before.") ==
                   PromptButton::Yes) {
        open_ = index_.Rebuild() == kCollectionOk;
        if (!open_) {
            Tell(index_.Error());
        }
    }
    if (!open_) {
        index_.Close();
    }
    // BuildControls leaves the button disabled, so this is where scanning first becomes possible.
    scanButton_->setEnabled(open_);
    if (open_) {
        ShowFolders();
        Search();
        ShowNotReadCount();
    }
    return open_;
}

// Makes the controls, connects them, then lays them out. The model and its callbacks come before
// the selection model is connected, and widgets made without a parent get one when their layout or
// splitter is added to the window's layout.
void CollectionWindow::BuildControls() {
    folders_ = new QListWidget;
    folders_->setObjectName("scanFolders");
    folders_->setAccessibleName("Folders to scan");
    // Each letter marked with & is used once in this window: a shortcut shared by two controls
    // would no longer press either directly. A new control needs a letter that none of the labels
    // and buttons below has taken.
    auto* foldersLabel = new QLabel("Fo&lders to scan:");
    foldersLabel->setBuddy(folders_);
    auto* addFolder = new QPushButton("&Add folder...");
    auto* removeFolder = new QPushButton("&Remove folder");
    scanButton_ = new QPushButton("&Scan");
    scanButton_->setEnabled(false);
    cancelScan_ = new QPushButton("Stop sca&n");
    progress_ = new QProgressBar;
    cancelScan_->hide();
    progress_->hide();
    connect(addFolder, &QPushButton::clicked, this, &CollectionWindow::AddFolder);
    connect(removeFolder, &QPushButton::clicked, this, &CollectionWindow::RemoveFolder);
    connect(scanButton_, &QPushButton::clicked, this, &CollectionWindow::StartScan);
    connect(cancelScan_, &QPushButton::clicked, this, &CollectionWindow::CancelScan);

    search_ = new QLineEdit;
    search_->setObjectName("search");
    search_->setPlaceholderText("Part of a name");
    kind_ = new QComboBox;
    kind_->setAccessibleName("Kind");
    kind_->addItem(kAllKinds);
    for (RecordKind kind : kKinds) {
        kind_->addItem(QString::fromStdString(std::string(RecordKindWord(kind))));
    }
    category_ = new QComboBox;
    category_->setAccessibleName("Category");
    category_->addItem(kAllCategories);
    for (int i = 0; i < kCategoryCount; ++i) {
        category_->addItem(
            QString::fromStdString(std::string(CategoryWord(static_cast<Category>(i)))));
    }
    duplicates_ = new QCheckBox("Show &duplicates");
    favourites_ = new QCheckBox("Fa&vourites only");
    part_ = new QComboBox;
    for (const char* area : kAuditionAreas) {
        part_->addItem(area);
    }
    // The filters are connected after the boxes are filled, because the first item added to an
    // empty QComboBox changes its current index and would call Search at once.
    connect(search_, &QLineEdit::textChanged, this, &CollectionWindow::Search);
    connect(kind_, &QComboBox::currentIndexChanged, this, &CollectionWindow::Search);
    connect(category_, &QComboBox::currentIndexChanged, this, &CollectionWindow::Search);
    connect(duplicates_, &QCheckBox::toggled, this, &CollectionWindow::Search);
    connect(favourites_, &QCheckBox::toggled, this, &CollectionWindow::Search);
    // folder_ is set before Search, which reads it into the query. An empty path, from the top
    // line, lists the records of every folder.
    folderTree_ = new CollectionFolderTree([this](const std::string& folder) {
        folder_ = folder;
        Search();
    });
    auto* folderLabel = new QLabel("Records by &folder:");
    folderLabel->setBuddy(folderTree_);
    folderTree_->setAccessibleName("Records by folder");

    view_ = new QTableView;
    view_->setAccessibleName("Records");
    // The model hands edits of a record's note and categories back through these two functions, so
    // writing to the index and telling of errors stay in this window.
    model_.SetNoteFunction(
        [this](const IndexedRecord& record, bool favourite, const std::string& comment) {
            return Note(record, favourite, comment);
        });
    model_.SetCategoriesFunction(
        [this](const IndexedRecord& record, std::optional<CategorySet> categories) {
            return KeepCategories(record, categories);
        });
    view_->setModel(&model_);
    // Comes after setModel: without a model the view has no columns, and the call would do
    // nothing. Only ShowSimilar brings this column into view.
    view_->setColumnHidden(CollectionModel::kLikeness, true);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setWordWrap(false);
    view_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view_->setDragEnabled(true);
    view_->setDragDropMode(QAbstractItemView::DragOnly);
    view_->setDefaultDropAction(Qt::CopyAction);
    view_->horizontalHeader()->setStretchLastSection(true);
    view_->verticalHeader()->hide();
    // Connected after setModel, which gives the view a new selection model; a connection to the
    // earlier one would hear nothing of the rows. The current row changes by mouse and by arrow
    // keys alike, so walking down the list auditions each record in turn. The index is invalid
    // when the list is emptied, and nothing is sent then.
    connect(view_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid()) {
                    ChooseRow(current.row());
                }
            });

    store_ = new QPushButton("S&tore...");
    store_->setEnabled(false);
    connect(store_, &QPushButton::clicked, this, &CollectionWindow::StoreAudition);
    auto* similar = new QPushButton("Si&milar sounds");
    auto* compare = new QPushButton("Com&pare");
    connect(similar, &QPushButton::clicked, this, &CollectionWindow::ShowSimilar);
    connect(compare, &QPushButton::clicked, this, &CollectionWindow::Compare);
    auto* exportButton = new QPushButton("&Export selection...");
    auto* bankButton = new QPushButton("Add to ban&k");
    connect(bankButton, &QPushButton::clicked, this, &CollectionWindow::AddToBank);
    auto* ok = new QPushButton("&OK");
    auto* cancel = new QPushButton("&Cancel");
    connect(exportButton, &QPushButton::clicked, this, &CollectionWindow::AskExportPath);
    // Hides rather than closes, because closeEvent goes on to RestoreAuditions. With hide, the
    // last audition also stays known, so Store can still be used when the window is shown again.
    connect(ok, &QPushButton::clicked, this, [this] {
        KeepAuditions();
        hide();
    });
    connect(cancel, &QPushButton::clicked, this, &CollectionWindow::close);
    status_ = new QLabel;
    status_->setObjectName("scanStatus");
    notRead_ = new QPushButton;
    notRead_->setObjectName("notRead");
    notRead_->hide();
    connect(notRead_, &QPushButton::clicked, this, &CollectionWindow::ShowNotRead);

    auto* folderButtons = new QHBoxLayout;
    folderButtons->addWidget(addFolder);
    folderButtons->addWidget(removeFolder);
    folderButtons->addWidget(scanButton_);
    folderButtons->addWidget(progress_, 1);
    folderButtons->addWidget(cancelScan_);
    auto* filters = new QHBoxLayout;
    auto* searchLabel = new QLabel("Searc&h:");
    searchLabel->setBuddy(search_);
    filters->addWidget(searchLabel);
    filters->addWidget(search_, 1);
    filters->addWidget(kind_);
    filters->addWidget(category_);
    filters->addWidget(duplicates_);
    filters->addWidget(favourites_);
    auto* buttons = new QHBoxLayout;
    auto* auditionLabel = new QLabel("A&udition in:");
    auditionLabel->setBuddy(part_);
    buttons->addWidget(auditionLabel);
    buttons->addWidget(part_);
    buttons->addStretch(1);
    buttons->addWidget(similar);
    buttons->addWidget(compare);
    buttons->addWidget(store_);
    // What leaves the window for a file or the bank, on a line of its own
    // so the window stays narrow.
    auto* outward = new QHBoxLayout;
    outward->addWidget(exportButton);
    outward->addWidget(bankButton);
    outward->addStretch(1);
    outward->addWidget(ok);
    outward->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(foldersLabel);
    layout->addWidget(folders_);
    layout->addLayout(folderButtons);
    layout->addLayout(filters);
    auto* treeSide = new QWidget;
    auto* treeLayout = new QVBoxLayout(treeSide);
    treeLayout->setContentsMargins(0, 0, 0, 0);
    treeLayout->addWidget(folderLabel);
    treeLayout->addWidget(folderTree_, 1);
    auto* split = new QSplitter;
    split->addWidget(treeSide);
    split->addWidget(view_);
    // Widget 1 is the table, so it and not the folder tree takes the width gained when the window
    // grows.
    split->setStretchFactor(1, 3);
    split->setChildrenCollapsible(false);
    layout->addWidget(split, 1);
    auto* statusLine = new QHBoxLayout;
    statusLine->addWidget(status_, 1);
    statusLine->addWidget(notRead_);
    layout->addLayout(statusLine);
    layout->addLayout(buttons);
    layout->addLayout(outward);
    // Four lines, also while the list is empty.
    folders_->setMaximumHeight(folders_->fontMetrics().lineSpacing() * 4 +
                               2 * folders_->frameWidth() + 8);
    // Each side is bounded on its own: where the room is 800 by 600, the window opens at 800 by
    // 540.
    resize(QSize(960, 540).boundedTo(ScreenRoom(*this)));
}

// The list widget itself holds the folders; no second copy is kept that could fall out of step.
// Saving, scanning and the check for duplicates all read them from here.
QStringList CollectionWindow::Folders() const {
    QStringList folders;
    for (int row = 0; row < folders_->count(); ++row) {
        folders << folders_->item(row)->text();
    }
    return folders;
}

// Replaces the whole list and does not save it, so filling it from the settings writes nothing
// back.
void CollectionWindow::SetFolders(const QStringList& folders) {
    folders_->clear();
    folders_->addItems(folders);
}

// Writes the whole list each time, as one value under one key, to the settings file the
// constructor reads.
void CollectionWindow::SaveFolders() {
    QSettings settings(settingsPath_, QSettings::IniFormat);
    settings.setValue(kFoldersKey, Folders());
}

void CollectionWindow::AddFolder() {
    const QString folder = QFileDialog::getExistingDirectory(this, "Add folder");
    // The path is empty when the dialog was cancelled. A folder already listed is left out by
    // comparing exact text, so two spellings of one folder count as two.
    if (!folder.isEmpty() && !Folders().contains(folder)) {
        folders_->addItem(folder);
        SaveFolders();
    }
}

void CollectionWindow::RemoveFolder() {
    // Deleting a QListWidgetItem also takes it out of its list. With no line chosen currentItem is
    // null, and deleting null does nothing. Records already in the index are not touched here.
    delete folders_->currentItem();
    SaveFolders();
}

// Starts one scan on a thread of its own. scanThread_ doubles as the sign that a scan runs: it is
// set here and becomes null again in ScanFinished, so a second start meanwhile returns at once.
void CollectionWindow::StartScan() {
    if (!open_ || scanThread_) {
        return;
    }
    SaveFolders();
    // Taken before the worker can write, so that ScanFinished can tell how many records the scan
    // added or lost.
    recordsBefore_ = RecordTotal();
    std::vector<std::string> folders;
    for (const QString& folder : Folders()) {
        folders.push_back(PathBytes(folder));
    }
    // A fresh state for each scan, so a stop asked of an earlier one cannot end this one. The
    // window and the worker share ownership of it. While the scan runs they exchange only cancel,
    // done and found through it; result is read once the thread has finished.
    scan_ = std::make_shared<ScanState>();
    // Its own connection: the window's stays free for searching meanwhile.
    scanThread_ = QThread::create([state = scan_, path = index_.Path(), folders] {
        CollectionIndex index;
        if (index.Open(path) != kCollectionOk) {
            state->result.result = kCollectionFailed;
            return;
        }
        // The scan calls this function as it goes. It publishes the counts for ShowProgress to
        // poll, and its answer false, given once cancel is set, asks the scan to stop.
        state->result = ScanFolders(index, folders, [&state](const ScanProgress& progress) {
            state->done = progress.filesDone;
            state->found = progress.filesFound;
            return !state->cancel.load();
        });
    });
    // With the window as receiver, ScanFinished runs in the window's thread, where widgets may be
    // touched.
    connect(scanThread_, &QThread::finished, this, &CollectionWindow::ScanFinished);
    scanButton_->setEnabled(false);
    // A range of 0 to 0 makes a QProgressBar show that it is busy without a share done.
    // ShowProgress sets a real range once files have been found.
    progress_->setRange(0, 0);
    progress_->show();
    cancelScan_->show();
    pollTimer_.start();
    scanThread_->start();
}

// Only asks; the controls change when the thread ends and ScanFinished runs. scan_ outlives its
// scan, so a late press sets a flag that the next StartScan replaces with a new state.
void CollectionWindow::CancelScan() {
    if (scan_) {
        scan_->cancel = true;
    }
}

// Called by the timer, which runs from StartScan to ScanFinished, so scan_ is set here. While
// found is 0 the bar is left in its busy state, and the range is set anew each time because found
// may still grow.
void CollectionWindow::ShowProgress() {
    const int found = scan_->found;
    if (found > 0) {
        progress_->setRange(0, found);
        progress_->setValue(scan_->done);
    }
}

// Frees the thread for the next scan, lists the index again and tells the change. A stopped or
// failed scan comes here too, and the list is refreshed in each case because records may have been
// written before the end.
void CollectionWindow::ScanFinished() {
    pollTimer_.stop();
    // deleteLater and not delete, as this runs in answer to the thread's own signal. The pointer
    // is then cleared so that StartScan and the destructor see no scan.
    scanThread_->deleteLater();
    scanThread_ = nullptr;
    progress_->hide();
    cancelScan_->hide();
    scanButton_->setEnabled(true);
    ShowFolders();
    Search();
    const ScanResult& result = scan_->result;
    if (result.result == kCollectionFailed) {
        Tell("The scan stopped: the collection cannot be written.");
    }
    // The list shows records, so the count is of records: a file may hold
    // many, or none at all.
    const std::int64_t records = RecordTotal();
    const std::int64_t more = records - recordsBefore_;
    // With 120 records before and 117 after, more is -3 and the text reads "117 records, 3 fewer";
    // a stopped scan adds " (stopped)" to it.
    const QString change = more > 0   ? QString("%1 new").arg(more)
                           : more < 0 ? QString("%1 fewer").arg(-more)
                                      : QString("none new");
    status_->setText(QString("%1 records, %2%3")
                         .arg(records)
                         .arg(change, result.result == kCollectionCancelled ? " (stopped)" : ""));
    ShowNotReadCount();
}

// The count starts at 0, so that is what callers get, after a message, if the index fails without
// setting it.
std::int64_t CollectionWindow::RecordTotal() {
    std::int64_t count = 0;
    if (index_.RecordCount(count) != kCollectionOk) {
        Tell(index_.Error());
    }
    return count;
}

// Picks from all files of the index those still there whose status is anything but Read. The
// stored status is a plain number, hence the cast. The button's count and the dialog both come
// from here, so they agree.
std::vector<IndexedFile> CollectionWindow::FilesNotRead() {
    std::vector<IndexedFile> files = index_.Files();
    std::erase_if(files, [](const IndexedFile& file) {
        return file.removed || file.status == static_cast<int>(FileStatus::Read);
    });
    return files;
}

void CollectionWindow::ShowNotReadCount() {
    const std::size_t count = FilesNotRead().size();
    notRead_->setText(count == 1 ? QString("1 file not read...")
                                 : QString("%1 files not read...").arg(count));
    notRead_->setVisible(count > 0);
}

void CollectionWindow::ShowNotRead() {
    UnreadFilesDialog dialog(FilesNotRead(), this);
    dialog.exec();
}

// Starts a new list from the present state of all filters. Each change of a filter comes here,
// each typed letter too, so only the first page is fetched before returning.
void CollectionWindow::Search() {
    if (!open_) {
        return;
    }
    RecordQuery query;
    query.text = search_->text().toStdString();
    if (kind_->currentIndex() > 0) {
        // Index 0 is the entry for all kinds and leaves the kind unset. The category box below is
        // read in the same way, its index 1 being the category numbered 0.
        query.kind = kKinds[kind_->currentIndex() - 1];
    }
    if (category_->currentIndex() > 0) {
        query.categories = CategoryBit(static_cast<Category>(category_->currentIndex() - 1));
    }
    query.duplicatesOnly = duplicates_->isChecked();
    query.favouritesOnly = favourites_->isChecked();
    query.folder = folder_;
    // Kept for the later pages, which must ask with the filters of this moment; ListMore changes
    // only the offset and the limit.
    query_ = query;
    // Raised before the first page, so a page still waiting from the list before finds its number
    // out of date and returns.
    ++listing_;
    model_.SetRecords({});
    // ShowSimilar may have left this column visible, and records found by a search carry no
    // likeness.
    view_->setColumnHidden(CollectionModel::kLikeness, true);
    ListMore(listing_);
    // Qt measures at most a thousand rows, so a long list stays quick.
    view_->resizeColumnsToContents();
}

// The first page is on screen before the next is looked for; a new search
// or another list drops the pages still to come of this one.
void CollectionWindow::ListMore(int listing) {
    if (listing != listing_) {
        return;
    }
    // The rows already in the model are the offset of the next page, so nothing else may add rows
    // to the model while a listing goes on.
    const auto listed = static_cast<std::size_t>(model_.rowCount());
    query_.offset = listed;
    // Asks for up to one record past kListLimit, to learn whether there are more without listing
    // it. Were the limit 1000 with 900 listed, at most 101 would be asked for; if 101 came, more
    // would be true and the resize below would keep 100.
    query_.limit = std::min(listed == 0 ? kFirstPage : kPage, kListLimit + 1 - listed);
    std::vector<IndexedRecord> found;
    if (index_.Search(query_, found) != kCollectionOk) {
        Tell(index_.Error());
        // A failed search ends its own listing: with the number raised, the check at the end
        // queues no further page, and the message is not repeated for each one.
        ++listing_;
    }
    // A page shorter than asked for is the last one. Compared before the resize, which may shorten
    // found.
    const bool full = found.size() == query_.limit;
    const bool more = listed + found.size() > kListLimit;
    found.resize(std::min(found.size(), kListLimit - listed));
    model_.AppendRecords(std::move(found));
    status_->setText(more ? QString("The first %1 records are listed; type part of a name to "
                                    "find the others.")
                                .arg(kListLimit)
                          : QString("%1 records").arg(model_.rowCount()));
    if (full && !more && listing == listing_) {
        // A timer of zero length lets waiting events run first, so the window answers to typing
        // between pages.
        QTimer::singleShot(0, this, [this, listing] { ListMore(listing); });
    }
}

void CollectionWindow::ShowFolders() {
    std::vector<std::string> folders;
    if (index_.RecordFolders(folders) != kCollectionOk) {
        Tell(index_.Error());
    }
    folderTree_->SetFolders(folders);
}

// Saves an area once per key, before its first change. Later auditions of the same area find the
// key present and do not even make a snapshot; otherwise the bytes of an earlier audition would be
// taken for the user's own.
void CollectionWindow::SaveAreas(int key,
                                 const std::function<std::unique_ptr<Snapshot>()>& snapshot) {
    if (savedKeys_.insert(key).second) {
        saved_.push_back(snapshot());
    }
}

// Auditions the record of a row: reads it from the index by its id, sends it, then notes what
// sounds so that Store can find it. A record that Send refuses leaves the earlier audition, its
// name and the Store button as they were.
void CollectionWindow::ChooseRow(int row) {
    std::vector<IndexedRecord> records;
    if (index_.Records({model_.Record(row).id}, records) != kCollectionOk) {
        return;
    }
    const IndexedRecord& record = records.front();
    const int part = part_->currentIndex();
    bool sent = false;
    Unrecorded([&] { sent = Send(record, part); });
    if (sent) {
        // The part is noted as it is now. Changing the part box later does not alter which part
        // StoreAudition stores from.
        audition_ = Audition{record.kind, record.name, part, record.position};
        store_->setEnabled(true);
        const QString what =
            QString::fromStdString(std::string(RecordKindWord(record.kind))) + ' ' +
            QString::fromStdString(record.name.empty() ? record.position : record.name);
        Say(record.kind == RecordKind::Patch
                ? QString("Auditioning %1").arg(what)
                : QString("Auditioning %1 in %2").arg(what, part_->currentText()));
        AreasChanged();
        // Setup refuses a phrase that cannot be played.
        std::string unplayable;
        // A patch is not bound to the chosen part, so its phrase is played with 0. The reason for
        // a refusal is received here and not shown.
        phrase_->Play(record.kind == RecordKind::Patch ? 0 : part, unplayable);
    }
}

void CollectionWindow::AreasChanged() {
    if (areasChanged_) {
        areasChanged_();
    }
}

// Copies a record into the temporary area of its kind, saving that area first. Returns false with
// nothing changed for a System record or one of an unfit size. A tone or patch must have its exact
// size, while a timbre may be longer than kPartTimbreSize.
bool CollectionWindow::Send(const IndexedRecord& record, int part) {
    const std::size_t size = record.bytes.size();
    if (record.kind == RecordKind::Tone && size == kToneRecordSize) {
        // The part is the key, as each part's tone area is saved on its own. Timbres use one key
        // for all parts, since the snapshot made for them takes no part.
        SaveAreas(part, [&] { return std::make_unique<ToneSnapshot>(link_, memory_, part); });
        CopyToneTemp(link_, memory_, part, record.bytes.data());
    } else if (record.kind == RecordKind::Timbre && size >= kPartTimbreSize) {
        // Its tone comes into the part's tone area: both are put back.
        SaveAreas(kTimbreAreasKey, [&] { return std::make_unique<MultiSnapshot>(link_, memory_); });
        CopyTimbreTemp(link_, memory_, part, record.bytes.data());
    } else if (record.kind == RecordKind::Patch && size == kPatchRecordSize) {
        SaveAreas(kPatchAreasKey,
                  [&] { return std::make_unique<PerformanceSnapshot>(link_, memory_); });
        CopyPatchTemp(link_, memory_, record.bytes.data());
    } else {
        return false;
    }
    return true;
}

// Auditions are no history steps, so no step taken while one sounds holds
// its bytes; keeping them is one.
void CollectionWindow::Unrecorded(const std::function<void()>& change) {
    if (History* history = state_.storeGuards.history) {
        history->Aside(change);
    } else {
        change();
    }
}

// Gives up the saved bytes, so closing the window later has nothing to put back. With a history,
// and something saved, the auditions become one step named after the last one, such as "Keep Lead"
// for a record named Lead. kept_ is tested last: the step is taken even when nobody listens.
void CollectionWindow::KeepAuditions() {
    History* history = state_.storeGuards.history;
    if (history && !saved_.empty() && audition_ &&
        history->KeepAside("Keep " +
                           (audition_->name.empty() ? audition_->position : audition_->name)) &&
        kept_) {
        kept_();
    }
    saved_.clear();
    savedKeys_.clear();
}

// Puts back what the auditions replaced and forgets them. Also runs on a window with nothing
// saved, where it still stops the phrase and disables Store but tells nobody of changed areas.
void CollectionWindow::RestoreAuditions() {
    phrase_->Stop();
    const bool restoring = !saved_.empty();
    Unrecorded([this] {
        // Newest first, because snapshots can overlap. If a tone is auditioned in part 1 and then
        // a timbre there, the timbre's snapshot already holds the auditioned tone; exchanging it
        // first and the tone's own snapshot last leaves the user's tone in the area.
        for (auto saved = saved_.rbegin(); saved != saved_.rend(); ++saved) {
            (*saved)->Exchange();
        }
    });
    if (History* history = state_.storeGuards.history) {
        history->DropAside();
    }
    saved_.clear();
    savedKeys_.clear();
    audition_.reset();
    store_->setEnabled(false);
    if (restoring) {
        AreasChanged();
    }
}

// Opens the save dialog that fits the kind of the last audition. Once stored, the audition is
// kept, so Cancel no longer takes it back; a dismissed dialog leaves it open to being taken back.
void CollectionWindow::StoreAudition() {
    if (!audition_) {
        return;
    }
    std::unique_ptr<QDialog> dialog;
    const int part = audition_->part;
    switch (audition_->kind) {
    case RecordKind::Tone:
        dialog = std::make_unique<SaveToneDialog>(this, state_, memory_, link_, part);
        break;
    case RecordKind::Timbre:
        dialog = std::make_unique<SaveTimbreDialog>(this, state_, memory_, link_, part);
        break;
    case RecordKind::Patch:
        dialog = std::make_unique<SavePatchDialog>(this, state_, memory_, link_,
                                                   QString::fromStdString(audition_->name));
        break;
    // Send refuses System records, so none becomes an audition; the case completes the switch.
    case RecordKind::System:
        return;
    }
    // This window may hide the main window's status line: it says it too.
    const auto told = state_.confirmDone;
    state_.confirmDone = [this, told](const std::string& text) {
        status_->setText(QString::fromStdString(text));
        if (told) {
            told(text);
        }
    };
    const bool stored = dialog->exec() == QDialog::Accepted;
    // Put back as soon as the dialog is done, whether accepted or not, since the replacement holds
    // a pointer to this window and would otherwise wrap itself once more at each Store.
    state_.confirmDone = told;
    if (stored) {
        KeepAuditions();
    }
}

// Called through the model. The result says whether the index took the note, and a failure has
// been told by then.
bool CollectionWindow::Note(const IndexedRecord& record, bool favourite,
                            const std::string& comment) {
    if (index_.SetNote(record.id, favourite, comment) != kCollectionOk) {
        Tell(index_.Error());
        return false;
    }
    return true;
}

// Cancel, Escape and the window's own close button all end here, so each of them takes the
// auditions back. OK only hides the window and does not pass through.
void CollectionWindow::closeEvent(QCloseEvent* event) {
    RestoreAuditions();
    QWidget::closeEvent(event);
}

// The ids of the chosen rows from top to bottom. Qt does not promise the selected rows in that
// order, so they are sorted by row before their ids are looked up.
std::vector<std::int64_t> CollectionWindow::SelectedIds() const {
    std::vector<int> rows;
    for (const QModelIndex& index : view_->selectionModel()->selectedRows()) {
        rows.push_back(index.row());
    }
    std::sort(rows.begin(), rows.end());
    std::vector<std::int64_t> ids;
    ids.reserve(rows.size());
    for (int row : rows) {
        ids.push_back(model_.Record(row).id);
    }
    return ids;
}

// Writes the chosen records as one library file, its type taken from the ending of the name. True
// is returned only when the file was committed; each failure has been told by then.
bool CollectionWindow::ExportSelection(const QString& path) {
    const std::vector<std::int64_t> ids = SelectedIds();
    const std::string target = PathBytes(path);
    const auto type = FileTypeForPath(target);
    std::vector<IndexedRecord> records;
    if (ids.empty() || !type || index_.Records(ids, records) != kCollectionOk) {
        Tell("Choose the records to export, and a name ending in " + LibraryExtensions() + ".");
        return false;
    }
    // Settles the slots before anything is opened, so a refused selection leaves the target
    // untouched.
    const RecordPlacement placement = PlaceRecords(records);
    if (!placement.ok) {
        Tell("The selection was not exported: " + placement.refused + ".");
        return false;
    }
    LibraryList library;
    AppendRecords(library, records);
    AtomicFileSink sink(target);
    bool written = sink.Open();
    if (written) {
        const WriteLibraryResult result = WriteLibrary(library, link_.deviceId, *type, "", sink);
        // A library with any record skipped is not committed and counts as not written, so an
        // export holds the whole selection or fails. Commit stands last because the steps before
        // it decide whether it is called.
        written = result.ok && result.skipped.empty() && sink.Commit();
    }
    if (!written) {
        Tell("The file " + target + " cannot be written.");
    } else if (!placement.moved.empty()) {
        std::string text = "Records of one slot were placed apart:";
        for (const std::string& moved : placement.moved) {
            text += "\n" + moved + ".";
        }
        Tell(text);
    }
    if (written) {
        const auto count = static_cast<int>(records.size());
        Say(QString("Exported %1 %2 to %3")
                .arg(QString::number(count), count == 1 ? QString("record") : QString("records"),
                     QFileInfo(path).fileName()));
    }
    return written;
}

// Makes the bank window on first use and returns the same one afterwards, so its contents last
// while this window does. It is a child of this window as well as owned by bank_; the member is
// destroyed before QWidget deletes its children, so it is deleted once.
BankWindow& CollectionWindow::BankEditor() {
    if (!bank_) {
        bank_ = std::make_unique<BankWindow>(link_, memory_, state_, prompter_, index_, this);
        bank_->OnSent([this] {
            if (kept_) {
                kept_();
            }
        });
        bank_->OnAreasChanged([this] { AreasChanged(); });
    }
    return *bank_;
}

// Adds the chosen records to the bank in the order of the list. The bank window is moved only when
// it was not visible, so one the user has placed stays where it is.
void CollectionWindow::AddToBank() {
    const std::vector<std::int64_t> ids = SelectedIds();
    if (ids.empty()) {
        Tell("Choose the records to add to the bank.");
        return;
    }
    BankWindow& bank = BankEditor();
    bank.PlaceIds(ids);
    if (!bank.isVisible()) {
        // Beside this window where the screen has room, so both are seen.
        const QRect room = screen()->availableGeometry();
        QPoint at = frameGeometry().topRight() + QPoint(1, 0);
        // Moves the bank left as far as needed to end on the screen, but not past its left edge.
        // With a screen from 0 to 1919, this window ending at 1000 and a bank 1000 wide, x goes
        // from 1001 to 919 and the bank covers part of this window.
        at.setX(
            std::max(room.left(), std::min(at.x(), room.right() - bank.frameGeometry().width())));
        bank.move(at);
        bank.show();
        // The keys stay here, for choosing the next records.
        activateWindow();
    }
}

void CollectionWindow::AskExportPath() {
    const QString path =
        QFileDialog::getSaveFileName(this, "Export selection", {}, LibraryFilesType());
    if (!path.isEmpty()) {
        ExportSelection(path);
    }
}

// Here and on the main window's status line, which this window may hide.
void CollectionWindow::Say(const QString& text) {
    status_->setText(text);
    if (state_.confirmDone) {
        state_.confirmDone(text.toStdString());
    }
}

void CollectionWindow::Tell(const std::string& text) {
    prompter_.Show(
        {text, kTitle, PromptIcon::Exclamation, PromptButtons::Ok, PromptButton::Ok, this});
}

// Open goes on only when the answer is Yes, so any other answer counts as a refusal.
PromptButton CollectionWindow::Ask(const std::string& text) {
    return prompter_.Show(
        {text, kTitle, PromptIcon::Exclamation, PromptButtons::YesNo, PromptButton::No, this});
}

// Stores the user's categories for a record, or none to go back to those found from its name.
// Returns the categories that now hold, for the model to use, and no value when the index could
// not store them.
std::optional<CategorySet> CollectionWindow::KeepCategories(const IndexedRecord& record,
                                                            std::optional<CategorySet> categories) {
    if (index_.SetCategories(record.id, categories) != kCollectionOk) {
        Tell(index_.Error());
        return std::nullopt;
    }
    return categories ? *categories : index_.FoundCategories(record.name);
}

// Replaces the list with the records nearest in sound to the current one. It goes by the current
// row, not the whole selection, and the filters play no part until the next Search.
void CollectionWindow::ShowSimilar() {
    const QModelIndex current = view_->currentIndex();
    if (!open_ || !current.isValid()) {
        Tell("Choose the record whose similar sounds are wanted.");
        return;
    }
    // A copy, since SetRecords below replaces the rows of the model.
    const IndexedRecord chosen = model_.Record(current.row());
    std::vector<SimilarRecord> similar;
    if (index_.Similar(chosen.id, kListLimit, similar) != kCollectionOk) {
        Tell(index_.Error());
        return;
    }
    std::vector<IndexedRecord> records;
    std::vector<double> likeness;
    // Fills two lists in step: likeness[i] belongs to records[i], and the model is given both
    // together.
    for (SimilarRecord& found : similar) {
        records.push_back(std::move(found.record));
        likeness.push_back(found.likeness);
    }
    status_->setText(
        QString("%1 records sound most like %2, nearest first")
            .arg(records.size())
            .arg(QString::fromStdString(chosen.name.empty() ? chosen.position : chosen.name)));
    // Pages of a search may still be waiting. Raising the number drops them; otherwise they would
    // be appended below the similar records.
    ++listing_;
    model_.SetRecords(std::move(records), std::move(likeness));
    view_->setColumnHidden(CollectionModel::kLikeness, false);
    view_->resizeColumnsToContents();
}

// The bytes that memory_ holds for the area a record of this kind would be auditioned in; the
// instrument is not asked. No value for System, which tells Compare that there is nothing to
// compare with.
std::optional<std::vector<std::uint8_t>> CollectionWindow::TemporaryArea(RecordKind kind) const {
    if (kind == RecordKind::Tone) {
        // The part box has eight entries, so the index is held to the last tone area there is.
        const auto part =
            static_cast<std::size_t>(std::min(part_->currentIndex(), kToneTempCount - 1));
        const ToneRecord& tone = memory_.toneTemps[part];
        return std::vector<std::uint8_t>(tone.begin(), tone.end());
    }
    if (kind == RecordKind::Patch) {
        return std::vector<std::uint8_t>(memory_.patchTemp.begin(), memory_.patchTemp.end());
    }
    if (kind == RecordKind::Timbre) {
        const auto& timbre = memory_.partTimbres[static_cast<std::size_t>(part_->currentIndex())];
        return std::vector<std::uint8_t>(timbre.bytes.begin(), timbre.bytes.end());
    }
    return std::nullopt;
}

// Compares two chosen records, or one with the temporary area of its kind. Returns true once the
// result has been shown, also when nothing differs.
bool CollectionWindow::Compare() {
    std::vector<std::int64_t> ids;
    for (const QModelIndex& row : view_->selectionModel()->selectedRows()) {
        ids.push_back(model_.Record(row.row()).id);
    }
    std::vector<IndexedRecord> records;
    if (ids.empty() || ids.size() > 2 || index_.Records(ids, records) != kCollectionOk) {
        Tell(ids.empty() || ids.size() > 2
                 ? "Choose two records to compare, or one to compare with the instrument."
                 : index_.Error());
        return false;
    }
    // A named record reads as "Lead" and its position in brackets, an unnamed one as the position
    // alone. The brackets keep the text from being empty, which the test of second below relies
    // on.
    const auto label = [](const IndexedRecord& record) {
        return (record.name.empty() ? "" : "\"" + record.name + "\" ") + "(" + record.position +
               ")";
    };
    const std::string first = label(records[0]);
    std::string second;
    std::vector<std::uint8_t> other;
    if (records.size() == 2) {
        second = label(records[1]);
        other = records[1].bytes;
    } else if (const auto area = TemporaryArea(records[0].kind)) {
        second = "the instrument's temporary area";
        other = *area;
    }
    // second is still empty when a single record has no temporary area to be set against. Kinds
    // can differ only between two records, as the area was chosen by the first one's kind.
    if (second.empty() || (records.size() == 2 && records[0].kind != records[1].kind)) {
        Tell("Records of one kind are compared: a tone with a tone, a patch with a patch, or "
             "either with what the instrument holds.");
        return false;
    }
    const std::vector<ParameterDifference> differences =
        DiffRecords(records[0].kind, records[0].bytes, other);
    std::string text = first + " and " + second +
                       (differences.empty() ? " are set alike in every parameter." : " differ in:");
    for (std::size_t i = 0; i < differences.size() && i < kShownDifferences; ++i) {
        const ParameterDifference& d = differences[i];
        text += "\n" + d.part + ": " + d.parameter + ": " + d.first + " | " + d.second;
    }
    // With 43 differences the box lists 40 and ends with "and 3 more."
    if (differences.size() > kShownDifferences) {
        text += "\nand " + std::to_string(differences.size() - kShownDifferences) + " more.";
    }
    prompter_.Show(
        {text, kTitle, PromptIcon::Information, PromptButtons::Ok, PromptButton::Ok, this});
    return true;
}

} // namespace varnock
