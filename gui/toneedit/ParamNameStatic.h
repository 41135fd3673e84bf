#pragma once

#include "gui/widgets/ActiveStatic.h"

namespace varnock {

// A parameter label of the tone editor: a click selects its parameter.
class ParamNameStatic : public ActiveStatic {
    Q_OBJECT

  public:
    using ActiveStatic::ActiveStatic;

  signals:
    // labelId: the label's control id.
    void Selected(int labelId);

  protected:
    void Activate() override;
};

} // namespace varnock
