#pragma once

#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <map>
#include <memory>
#include <string>

#include "core/collection/CollectionIndex.h"
#include "core/collection/CollectionScan.h"
#include "core/midi/Prompter.h"
#include "core/midi/Snapshot.h"
#include "gui/dialogs/CollectionModel.h"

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

struct MidiLink;
struct SynthMemory;

// The records of every library file under the folders the user chose, as the
// collection's index holds them. A scan runs on a thread of its own with its
// own connection to the index, so it touches neither the image nor the
// instrument; the window keeps answering while it runs. Choosing a tone
// sends it to a tone temporary area at once; Cancel or closing the window
// puts back what the areas held before.
class CollectionWindow : public QWidget {
  public:
    static constexpr const char* kTitle = "Collection";
    static constexpr const char* kFoldersKey = "Collection/Folders";
    static constexpr int kPollIntervalMs = 100;
    // Rows listed at most: reading all of half a million records would take
    // the window a second; typing narrows the list to what is wanted.
    static constexpr std::size_t kListLimit = 5000;

    CollectionWindow(MidiLink& link, SynthMemory& memory, Prompter& prompter,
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
    // The selected records, in list order, written as a new library file; false
    // (the user told) when it was not written.
    bool ExportSelection(const QString& path);
    // Drops the auditions' saved areas: what is sounding now stays.
    void KeepAuditions();
    void RestoreAuditions();

    const CollectionModel& Model() const { return model_; }
    QTableView* View() const { return view_; }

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
    void Audition(int row);
    void AskExportPath();
    void Tell(const std::string& text);
    PromptButton Ask(const std::string& text);

    MidiLink& link_;
    SynthMemory& memory_;
    Prompter& prompter_;
    QString settingsPath_;
    CollectionIndex index_;
    bool open_ = false;
    CollectionModel model_;
    std::shared_ptr<ScanState> scan_;
    QThread* scanThread_ = nullptr;
    QTimer pollTimer_;
    std::map<int, std::unique_ptr<ToneSnapshot>> auditioned_;
    QListWidget* folders_ = nullptr;
    QPushButton* scanButton_ = nullptr;
    QPushButton* cancelScan_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLineEdit* search_ = nullptr;
    QComboBox* kind_ = nullptr;
    QCheckBox* duplicates_ = nullptr;
    QComboBox* part_ = nullptr;
    QTableView* view_ = nullptr;
    QLabel* status_ = nullptr;
};

} // namespace varnock
