#include "gui/app/StateWatch.h"

#include <QCoreApplication>

#include <cstdio>

#include "core/instrument/StateKeeper.h"
#include "core/midi/MidiLink.h"
#include "core/midi/Prompter.h"

namespace varnock {

StateWatch::StateWatch(StateKeeper& keeper, VirtualD10Device& device, Prompter& prompter)
    : keeper_(keeper), prompter_(prompter), taken_(device, this, [this] { Taken(); }) {
    timer_.setInterval(static_cast<int>(StateKeeper::kPollMs));
    connect(&timer_, &QTimer::timeout, this, &StateWatch::Tick);
    connect(&stopSignals_, &StopSignals::Stopped, this, &StateWatch::Stop);
}

void StateWatch::Taken() {
    if (!timer_.isActive()) {
        timer_.start();
    }
}

void StateWatch::Tick() {
    if (stopped_) {
        // The stop's quit is lost before the program's own loop runs (the
        // first Setup, the start-up read) and may be refused inside a
        // dialog's: every loop is ended from here on until the program's is.
        QCoreApplication::exit(0);
        return;
    }
    keeper_.Poll();
    ShowNotices();
    // Inside a box's loop notices may wait for the outer call: tick on until they are shown.
    if (keeper_.Settled() && !showing_) {
        timer_.stop();
    }
}

void StateWatch::ShowNotices() {
    if (showing_) {
        return; // a box is open; the rest waits for the next tick
    }
    showing_ = true;
    TellNotices(keeper_.TakeNotices());
    showing_ = false;
}

void StateWatch::TellNotices(const std::vector<std::string>& notices) {
    for (const std::string& text : notices) {
        Tell(text);
    }
}

void StateWatch::Tell(const std::string& text) {
    if (stopped_) {
        std::fprintf(stderr, "varnock: %s\n", text.c_str());
        return;
    }
    prompter_.Show({text, kProgramCaption, PromptIcon::Exclamation, PromptButtons::Ok,
                    PromptButton::Ok, nullptr});
}

void StateWatch::Stop() {
    stopped_ = true;
    keeper_.Flush();
    TellNotices(keeper_.TakeNotices());
    QCoreApplication::quit();
    timer_.start();
}

// A failure of this last save promises no further try: the one the run
// ends with is told in its place.
bool StateWatch::Finish() {
    timer_.stop();
    const bool saved = keeper_.Flush();
    const std::vector<std::string> notices = keeper_.TakeNotices();
    if (saved) {
        TellNotices(notices);
        return true;
    }
    const std::string failure = keeper_.LastFailure();
    if (!failure.empty()) {
        Tell(failure);
    }
    return false;
}

} // namespace varnock
