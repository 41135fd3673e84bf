#pragma once

#include <array>
#include <cstdint>

#include "gui/kit/HelpDialog.h"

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

    MidiLink& link;
    SynthMemory& memory;
    const int n;
    int partial;
    bool sorted = true;
    std::array<std::array<std::uint8_t, 2>, 4> recorded{};

    QListWidget* list = nullptr;
    QButtonGroup* radios = nullptr;
    QCheckBox* sortedBox = nullptr;
    QLabel* waveText = nullptr;
};

} // namespace varnock
