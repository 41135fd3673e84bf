#pragma once

#include <QTimer>
#include <QWidget>

#include <cstdint>

#include "gui/tools/MonitorModel.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace varnock {

class MonitorMidiSystem;
class Prompter;
struct SynthMemory;

// Every message in and out of the link, as it passed: the MIDI threads only
// push into the monitor's ring, and this window drains it on a timer, so it
// never holds up a sender. The ring is filled only while the window is
// shown. Times count from the window's making.
class MonitorWindow : public QWidget {
  public:
    static constexpr const char* kTitle = "MIDI Monitor";
    static constexpr std::uint32_t kHelpContext = 1088;
    // Each drain repaints the rows; at 30 ms painting alone took a fifth of
    // the UI thread at 1000 messages a second.
    static constexpr int kDrainIntervalMs = 100;

    MonitorWindow(MonitorMidiSystem& monitor, const SynthMemory& memory, Prompter& prompter,
                  QWidget* parent = nullptr);
    ~MonitorWindow() override;

    // Takes whatever the ring holds now; the timer calls it.
    void Drain();
    // The messages shown, to path; false (the user told) when it failed.
    bool SaveExclusive(const QString& path);
    bool SaveText(const QString& path);

    const MonitorModel& Model() const { return model_; }
    // Messages the ring could not take since the window first showed.
    std::uint64_t Dropped() const;

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    // Escape closes the window, as it closes a dialog.
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void BuildControls();
    void ApplyFilter();
    void ShowCounts();
    void AskExclusivePath();
    void AskTextPath();
    bool Saved(bool ok, const QString& path, const char* caption);

    MonitorMidiSystem& monitor_;
    const SynthMemory& memory_;
    Prompter& prompter_;
    std::uint32_t openedAt_;
    std::uint64_t droppedBefore_;
    MonitorModel model_;
    QTimer drainTimer_;
    QPushButton* pause_ = nullptr;
    QCheckBox* in_ = nullptr;
    QCheckBox* out_ = nullptr;
    QCheckBox* exclusiveOnly_ = nullptr;
    QCheckBox* hideNotes_ = nullptr;
    QLineEdit* search_ = nullptr;
    QTableView* view_ = nullptr;
    QLabel* counts_ = nullptr;
};

} // namespace varnock
