#pragma once

#include <QScrollBar>

#include <functional>

namespace varnock {

// A horizontal scroll bar that reports each notification as one scroll code
// (line, page, thumb tracked and let go, ends, end of scroll) and shows the
// value its owner answers with. Every notification is reported, also where
// the value does not change. A turn of the wheel, and a key held down, are a
// drag and let go (the key when released or when the focus leaves), so the
// pitch bar springs back from them too.
class KeyboardScrollBar : public QScrollBar {
  public:
    // Gets the code and the thumb's position; returns the value to show.
    using Scroll = std::function<int(int code, int thumbPosition)>;

    KeyboardScrollBar(QWidget* parent, int id, int maximum, int value, Scroll scroll);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    void Action(int action);
    void Report(int code);
    void LetGo();

    const Scroll scroll_;
    int actions_ = 0;
    bool keyMoved_ = false; // not let go yet
};

} // namespace varnock
