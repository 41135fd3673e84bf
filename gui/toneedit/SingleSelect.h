#pragma once

#include "gui/widgets/ActiveStatic.h"

namespace varnock {

// A partial's title in the tone editor: a click makes that partial current.
class SingleSelect : public ActiveStatic {
    Q_OBJECT

  public:
    SingleSelect(QWidget* parent, int id, const QString& text, int partial);

  signals:
    void Selected(int partial);

  protected:
    void Activate() override;

  private:
    int partial_;
};

} // namespace varnock
