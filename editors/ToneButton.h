#pragma once

#include <QLabel>

#include <memory>

class QMenu;

namespace varnock {

struct MidiLink;
struct SynthMemory;

// Names the tone held in one tone temporary area (index 0-7, also the part, or
// upper 0 and lower 1 in Performance mode). A left click asks the frame for a
// tone for it; a right click offers the commands for its part, the timbre
// ones only while the instrument is in Multi-Timbral mode.
class ToneButton : public QLabel {
    Q_OBJECT

  public:
    static constexpr int kSelectToneCommand = 6100;
    static constexpr int kEditToneCommand = 4000;
    static constexpr int kSelectTimbreCommand = 6200;
    static constexpr int kEditTimbreCommand = 3000;
    static constexpr int kSaveToneCommand = 10000;
    static constexpr int kSaveTimbreCommand = 10100;

    ToneButton(QWidget* parent, int id, MidiLink& link, SynthMemory& memory, int index,
               const char* initialText = "");

    void Refresh();
    int Index() const { return index; }
    // The pop-up for the mode the instrument is in now (asked anew each time);
    // its actions carry their commands as data.
    std::unique_ptr<QMenu> MakePopupMenu();

  protected:
    void mousePressEvent(QMouseEvent* event) override;

  private:
    MidiLink& link;
    SynthMemory& memory;
    int index;
};

} // namespace varnock
