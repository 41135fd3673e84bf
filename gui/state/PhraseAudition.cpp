/*
 * Hands the chosen phrase to the player and lets a timer poll it with the link's clock until it
 * reports that it no longer plays.
 */
#include "gui/state/PhraseAudition.h"

#include <QTimer>

#include "core/midi/Clock.h"
#include "core/midi/MidiLink.h"
#include "gui/state/ProgramState.h"

namespace varnock {

namespace {

// Finer than a note's length can be heard to move.
constexpr int kPollMs = 5;

} // namespace

PhraseAudition::PhraseAudition(QObject* owner, const MidiLink& link, const ProgramState& state)
    : QObject(owner), link_(link), state_(state), player_(link), timer_(new QTimer(this)) {
    timer_->setInterval(kPollMs);
    connect(timer_, &QTimer::timeout, this, [this] {
        player_.Poll(link_.clock.Milliseconds());
        if (!player_.Playing()) {
            timer_->stop();
        }
    });
}

bool PhraseAudition::Play(int n, std::string& error) {
    const auto notes = AuditionNotes(state_.auditionPhrase, error);
    if (!notes) {
        // A phrase that gives no notes still ends the audition before it, so the previous sound
        // does not run on beside the error.
        Stop();
        return false;
    }
    player_.Play(AuditionChannel(link_, n), *notes, link_.clock.Milliseconds());
    timer_->start();
    return true;
}

void PhraseAudition::Stop() {
    player_.Stop();
    timer_->stop();
}

} // namespace varnock
