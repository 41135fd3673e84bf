/*
 * Reports an activated label by the number in its object name; a name that is no number reports 0.
 */
#include "gui/toneedit/ParamNameStatic.h"

namespace varnock {

void ParamNameStatic::Activate() {
    emit Selected(objectName().toInt());
}

} // namespace varnock
