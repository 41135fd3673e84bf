#pragma once

#include <QLabel>

namespace varnock {

// A partial's title in the tone editor: a click makes that partial current.
class SingleSelect : public QLabel {
    Q_OBJECT

  public:
    SingleSelect(QWidget* parent, int id, const QString& text, int partial);

  protected:
    void mousePressEvent(QMouseEvent* event) override;

  private:
    int partial_;
};

} // namespace varnock
