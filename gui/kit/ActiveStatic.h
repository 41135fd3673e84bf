#pragma once

#include <QLabel>

namespace varnock {

// A static text that takes mouse clicks.
class ActiveStatic : public QLabel {
    Q_OBJECT

  public:
    ActiveStatic(QWidget* parent, int id, const QString& text);
};

// A parameter label of the tone editor: a click selects its parameter.
class ParamNameStatic : public ActiveStatic {
    Q_OBJECT

  public:
    using ActiveStatic::ActiveStatic;

  protected:
    void mousePressEvent(QMouseEvent* event) override;
};

} // namespace varnock
