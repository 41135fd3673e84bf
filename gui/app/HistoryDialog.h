#pragma once

#include <QDialog>

#include <cstddef>
#include <cstdint>

class QListWidget;

namespace varnock {

class History;

// The steps of the history, oldest first, after a first line for the state
// before them; each with its time and what it changed. Choosing a line
// (double-click or OK) asks to go back or forward to just after that step.
class HistoryDialog : public QDialog {
  public:
    static constexpr const char* kCaption = "History";
    static constexpr std::uint32_t kHelpContext = 1136;
    static constexpr const char* kStartText = "Start";
    static constexpr std::size_t kChangeLines = 6;

    HistoryDialog(QWidget* parent, const History& history);

    // Steps to be applied after the chosen line.
    std::size_t ChosenPosition() const;
    QListWidget* Steps() const { return list_; }

  private:
    QListWidget* list_;
};

} // namespace varnock
