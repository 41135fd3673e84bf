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
// ones only while the instrument is in Multi-Timbral mode. From the keyboard,
// Space or Enter stands for the left click and the menu key (or Shift+F10)
// for the right one.
class ToneButton : public QLabel {
    Q_OBJECT

  public:
    ToneButton(QWidget* parent, int id, MidiLink& link, SynthMemory& memory, int index,
               const char* initialText = "");

    void Refresh();
    int Index() const { return index_; }
    // What the tone is for, said before its name ("Part 3 tone", the default).
    void SetRole(const QString& role);
    // The pop-up for the mode the instrument is in now (asked anew each time);
    // its actions carry their commands as data.
    std::unique_ptr<QMenu> MakePopupMenu();

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    void OfferCommands(const QPoint& where);

    MidiLink& link_;
    SynthMemory& memory_;
    int index_;
    QString role_;
};

} // namespace varnock
