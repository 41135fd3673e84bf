#pragma once

#include <QObject>
#include <QTimer>

#include "gui/app/StopSignals.h"

namespace varnock {

class Prompter;
class StateKeeper;

// The built-in instrument's state file, seen to from the GUI thread: the
// keeper is polled on a timer and what it has to say is shown in a box. A
// stop signal saves the memory at once and ends the run as Exit does; no
// box is shown on that way out (the session may be going away), notices go
// to the error stream instead.
class StateWatch : public QObject {
  public:
    StateWatch(StateKeeper& keeper, Prompter& prompter);

    // Shows the keeper's notices; at start, what became of the state file.
    void ShowNotices();
    // After the run: saves what is not saved yet and tells of a failure.
    void Finish();

  private:
    void Tick();
    void Stop();
    void PrintNotices();

    StateKeeper& keeper_;
    Prompter& prompter_;
    QTimer timer_;
    StopSignals stopSignals_;
    bool stopped_ = false;
    bool showing_ = false;
};

} // namespace varnock
