#pragma once

#include <QLabel>

namespace varnock {

// A static text that takes mouse clicks, and the focus: Space or Enter
// does what a left click does.
class ActiveStatic : public QLabel {
    Q_OBJECT

  public:
    ActiveStatic(QWidget* parent, int id, const QString& text);

  protected:
    // A left click, Space or Enter.
    virtual void Activate() {}
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

} // namespace varnock
