#pragma once

#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/collection/CollectionIndex.h"
#include "core/collection/CollectionScan.h"
#include "core/midi/Prompter.h"
#include "core/midi/Snapshot.h"
#include "gui/dialogs/CollectionModel.h"
#include "gui/tools/BankWindow.h"
#include "gui/tools/CollectionFolderTree.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTableView;
class QThread;

namespace varnock {

class PhraseAudition;

struct MidiLink;
struct ProgramState;
struct SynthMemory;

// The records of every library file under the folders the user chose, as the
// collection's index holds them. A scan runs on a thread of its own with its
// own connection to the index, so it touches neither the image nor the
// instrument; the window keeps answering while it runs. Choosing a tone,
// timbre or patch sends it to its temporary area at once; Cancel or closing
// the window puts back what the areas held before, OK or a store keeps it.
class CollectionWindow : public QWidget {
  public:
    static constexpr const char* kTitle = "Collection";
    static constexpr std::uint32_t kHelpContext = 1072;
    static constexpr const char* kFoldersKey = "Collection/Folders";
    static constexpr int kPollIntervalMs = 100;
    // Ends the question whether to rebuild an index whose notes cannot be read.
    static constexpr const char* kNotesLostText =
        " Its favourites and comments cannot be read: a rebuilt collection starts without them.";
    // Rows listed at most: reading all of half a million records would take
    // the window a second; typing narrows the list to what is wanted.
    static constexpr std::size_t kListLimit = 5000;
    // Rows of the first page of a search, and of each one after it.
    static constexpr std::size_t kFirstPage = 200;
    static constexpr std::size_t kPage = 1000;

    // Told once a step went into the history: the auditions kept, or a bank sent.
    using KeptFunction = std::function<void()>;
    // Told after an audition or its undoing changed temporary areas, so the
    // editor behind the window can show them.
    using AreasChangedFunction = std::function<void()>;

    CollectionWindow(MidiLink& link, SynthMemory& memory, ProgramState& state, Prompter& prompter,
                     const QString& settingsPath, QWidget* parent = nullptr);
    ~CollectionWindow() override;

    // Opens the index at path. One that cannot be used is rebuilt empty if
    // the user says so; else false, and the window stays without a collection.
    bool Open(const std::string& path);

    QStringList Folders() const;
    void SetFolders(const QStringList& folders);
    void StartScan();
    void CancelScan();
    bool Scanning() const { return scanThread_ != nullptr; }
    // Runs the search the controls describe again.
    void Search();
    // Lists the records that sound most like the current one, nearest first,
    // with their likeness.
    void ShowSimilar();
    // The parameters in which the two selected records differ, or the one
    // selected and what the instrument's temporary area of its kind holds,
    // told in a box; false when there is nothing to compare.
    bool Compare();
    // The selected records, in list order, written as a new library file; false
    // (the user told) when it was not written.
    bool ExportSelection(const QString& path);
    // Places the selected records in the bank, from the current slot of
    // each of its lists on, and shows the bank.
    void AddToBank();
    // The bank being built; made when first wanted.
    BankWindow& BankEditor();
    // Drops the auditions' saved areas: what is sounding now stays.
    void KeepAuditions();
    void RestoreAuditions();
    void OnKept(KeptFunction kept) { kept_ = std::move(kept); }
    void OnAreasChanged(AreasChangedFunction changed) { areasChanged_ = std::move(changed); }
    // The Save dialog of the record last auditioned, which stores it from its
    // temporary area; a store keeps the auditions.
    void StoreAudition();

    const CollectionModel& Model() const { return model_; }
    QTableView* View() const { return view_; }
    CollectionFolderTree* FolderTree() const { return folderTree_; }

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    struct ScanState {
        std::atomic<int> done{0};
        std::atomic<int> found{0};
        std::atomic<bool> cancel{false};
        ScanResult result;
    };

    void BuildControls();
    void AddFolder();
    void RemoveFolder();
    void SaveFolders();
    void ShowProgress();
    void ScanFinished();
    // What the last audition sent, and where.
    struct Audition {
        RecordKind kind = RecordKind::Tone;
        std::string name;
        int part = 0;
        std::string position; // names the kept step of a record without a name
    };

    void ChooseRow(int row);
    std::int64_t RecordTotal();
    std::vector<IndexedFile> FilesNotRead();
    void ShowNotReadCount();
    void ShowNotRead();
    void AreasChanged();
    // Sends record to its temporary area, saving what it replaces; false
    // for a record that cannot be auditioned.
    bool Send(const IndexedRecord& record, int part);
    void Unrecorded(const std::function<void()>& change);
    // Keeps what the areas under key hold now, the first time only.
    void SaveAreas(int key, const std::function<std::unique_ptr<Snapshot>()>& snapshot);
    bool Note(const IndexedRecord& record, bool favourite, const std::string& comment);
    std::optional<CategorySet> KeepCategories(const IndexedRecord& record,
                                              std::optional<CategorySet> categories);
    // The bytes of the temporary area a record of kind is auditioned in.
    std::optional<std::vector<std::uint8_t>> TemporaryArea(RecordKind kind) const;
    void ShowFolders();
    void ListMore(int listing);
    void AskExportPath();
    // The ids of the selected records, in list order.
    std::vector<std::int64_t> SelectedIds() const;
    void Tell(const std::string& text);
    void Say(const QString& text);
    PromptButton Ask(const std::string& text);

    MidiLink& link_;
    SynthMemory& memory_;
    ProgramState& state_;
    Prompter& prompter_;
    QString settingsPath_;
    CollectionIndex index_;
    bool open_ = false;
    CollectionModel model_;
    std::shared_ptr<ScanState> scan_;
    QThread* scanThread_ = nullptr;
    QTimer pollTimer_;
    // Restored newest first, so each area ends as the oldest saw it.
    std::vector<std::unique_ptr<Snapshot>> saved_;
    std::set<int> savedKeys_;
    std::optional<Audition> audition_;
    PhraseAudition* phrase_ = nullptr;
    KeptFunction kept_;
    std::int64_t recordsBefore_ = 0;
    QPushButton* notRead_ = nullptr;
    AreasChangedFunction areasChanged_;
    CollectionFolderTree* folderTree_ = nullptr;
    std::string folder_;
    // The search being listed, page by page, and which one it is.
    RecordQuery query_;
    int listing_ = 0;
    QListWidget* folders_ = nullptr;
    QPushButton* scanButton_ = nullptr;
    QPushButton* cancelScan_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLineEdit* search_ = nullptr;
    QComboBox* kind_ = nullptr;
    QComboBox* category_ = nullptr;
    QCheckBox* duplicates_ = nullptr;
    QCheckBox* favourites_ = nullptr;
    QPushButton* store_ = nullptr;
    QComboBox* part_ = nullptr;
    QTableView* view_ = nullptr;
    QLabel* status_ = nullptr;
    std::unique_ptr<BankWindow> bank_;
};

} // namespace varnock
