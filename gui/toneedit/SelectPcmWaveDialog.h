#pragma once

#include <array>
#include <cstdint>

#include "gui/state/HelpDialog.h"

class QButtonGroup;
class QCheckBox;
class QLabel;
class QListWidget;

namespace varnock {

struct MidiLink;
struct SynthMemory;

// "D_PCM": the 256 PCM waves for the partials of one tone temporary area,
// alphabetically or in wave order. Each selection is stored and sent at
// once so the user hears the wave while browsing; Cancel puts bytes 4 and 5
// of all four partials back as they were when the dialog opened and sends
// each partial's pair again.
class SelectPcmWaveDialog : public HelpDialog {
    Q_OBJECT

  public:
    static constexpr std::uint32_t kHelpContext = 784;

    SelectPcmWaveDialog(QWidget* parent, ProgramState& state, MidiLink& link, SynthMemory& memory,
                        int n, int partial);

    void reject() override;

  private:
    void Fill();
    void ShowWave();
    void LineSelected(int line);
    void SendWave(int p);

    MidiLink& link_;
    SynthMemory& memory_;
    const int n_;
    int partial_;
    bool sorted_ = true;
    std::array<std::array<std::uint8_t, 2>, 4> recorded_{};

    QListWidget* list_ = nullptr;
    QButtonGroup* radios_ = nullptr;
    QCheckBox* sortedBox_ = nullptr;
    QLabel* waveText_ = nullptr;
};

} // namespace varnock
