#pragma once

#include <QWidget>

#include <functional>

class QPainter;

namespace varnock {

// One key of the on-screen piano. The left button going down and up on the
// key itself plays and ends its note; it draws white or black, and pressed
// filled with the highlight colour inside an outline (gray on a white key,
// white on a black one). A C key is labelled with its octave, and a band
// along the bottom marks the keys the computer keys reach.
class PianoKey : public QWidget {
    Q_OBJECT

  public:
    using Touch = std::function<void(int key, bool down)>;

    PianoKey(QWidget* parent, int key, Touch touch);

    static bool IsBlack(int key);
    // "C2" on key 0 up to "C7" on key 60, empty on the other keys.
    static QString Label(int key);
    void SetPressed(bool pressed);
    bool IsPressed() const { return pressed_; }
    void SetReached(bool reached);
    bool IsReached() const { return reached_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    int BandHeight() const;
    void PaintLabel(QPainter& painter, const QColor& color) const;

    const int key_;
    const Touch touch_;
    bool pressed_ = false;
    bool reached_ = false;
};

} // namespace varnock
