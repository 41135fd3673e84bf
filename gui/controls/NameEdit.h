#pragma once

#include <QLineEdit>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "core/keyboard/KeyboardSwitch.h"

#include "core/synth/SynthAddress.h"

namespace varnock {

struct MidiLink;
struct ProgramState;

// Edits a fixed-length, space-filled name (16 for a patch, 10 for a tone).
// Every change of the text, typed or set by Refresh, sends the whole padded
// name as one DT1 and then stores it; only while unread says the name was
// not read from the instrument, Refresh shows it and sends nothing. While it has the focus the
// computer keys do not play notes; the focus it loses to another window or a pop-up it gets back,
// so those keep the piano silent.
class NameEdit : public QLineEdit {
    Q_OBJECT

  public:
    NameEdit(QWidget* parent, int id, MidiLink& link, ProgramState& state, SynthAddress address,
             std::uint8_t* name, int length, std::function<bool()> unread = {});

    // Shows the stored name without its trailing spaces; sends it once.
    void Refresh();

  protected:
    bool event(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void TextChanged();

    MidiLink& link_;
    ProgramState& state_;
    SynthAddress address_;
    std::uint8_t* name_;
    int length_;
    std::function<bool()> unread_;
    std::vector<std::uint8_t> buffer_;
    std::optional<KeyboardSuspension> suspension_;
};

} // namespace varnock
