#pragma once

#include <QWidget>

#include <functional>

namespace varnock {

// One key of the on-screen piano. The left button going down and up on the
// key itself plays and ends its note; it draws white or black, and pressed
// as an outline (gray on a white key, white on a black one).
class PianoKey : public QWidget {
    Q_OBJECT

  public:
    using Touch = std::function<void(int key, bool down)>;

    PianoKey(QWidget* parent, int key, Touch touch);

    static bool IsBlack(int key);
    void SetPressed(bool pressed);
    bool IsPressed() const { return pressed_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    const int key_;
    const Touch touch_;
    bool pressed_ = false;
};

} // namespace varnock
