#pragma once

#include <QObject>
#include <QTimer>

#include <string>
#include <vector>

#include "gui/app/StopSignals.h"
#include "gui/app/TakenNotice.h"

namespace varnock {

class Prompter;
class StateKeeper;
class VirtualD10Device;

// The built-in instrument's state file, seen to from the GUI thread: once
// the instrument has taken a message the keeper is polled on a timer until
// it has nothing left to save, and what it has to say is shown in a box;
// while the memory stays as saved nothing ticks. A stop signal saves the
// memory at once and ends the run as Exit does; no box is shown on that way
// out (the session may be going away), notices go to the error stream
// instead.
class StateWatch : public QObject {
  public:
    StateWatch(StateKeeper& keeper, VirtualD10Device& device, Prompter& prompter);

    // Shows the keeper's notices; at start, what became of the state file.
    void ShowNotices();
    // After the run: saves what is not saved yet; false, after telling the
    // failure once more, when the memory could not be kept.
    bool Finish();

  private:
    // On the GUI thread, after the instrument took one message or more.
    void Taken();
    void Tick();
    void Stop();
    // In a box, or on the error stream once a stop signal came.
    void Tell(const std::string& text);
    void TellNotices(const std::vector<std::string>& notices);

    StateKeeper& keeper_;
    Prompter& prompter_;
    QTimer timer_{this};
    StopSignals stopSignals_;
    bool stopped_ = false;
    bool showing_ = false;
    TakenNotice taken_; // last: calls Taken once everything above exists
};

} // namespace varnock
