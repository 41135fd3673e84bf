#pragma once

#include <cstdint>

class QWidget;

namespace varnock {

// What the tone edit window answers to the controls it holds. The controls
// reach it by walking up their parents, so they may sit inside group boxes.
class ToneEditHooks {
  public:
    virtual ~ToneEditHooks() = default;

    virtual void SelectParameter(int labelId) = 0;
    virtual void SelectPartial(int partial) = 0;
    // After partial slider p stored and sent b.
    virtual void SliderMoved(int partial, std::uint8_t b) = 0;
    // structure -1: only the waveform buttons of the pair caption again.
    virtual void StructureChanged(int pair, int structure) = 0;
    // Runs the modal PCM wave choice for a partial of the window's tone.
    virtual void SelectPcmWave(QWidget* button, int partial) = 0;
};

// The nearest ancestor that is a tone edit window, or nullptr.
ToneEditHooks* FindToneEditHooks(QWidget* control);

} // namespace varnock
