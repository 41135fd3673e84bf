#pragma once

#include <QObject>

#include <string>

#include "core/keyboard/AuditionPlayer.h"

class QTimer;

namespace varnock {

struct MidiLink;
struct ProgramState;

// Plays the audition phrase chosen in Setup for whatever a window has just
// sent to a part, while the window goes on. A new audition ends the one
// before; the notes still sounding end when the owner stops it or goes.
class PhraseAudition : public QObject {
  public:
    PhraseAudition(QObject* owner, const MidiLink& link, const ProgramState& state);

    // The phrase on the channel of tone temporary area n; false, with error
    // set, when the phrase cannot be played.
    bool Play(int n, std::string& error);
    void Stop();

  private:
    const MidiLink& link_;
    const ProgramState& state_;
    AuditionPlayer player_;
    QTimer* timer_;
};

} // namespace varnock
