#include "gui/app/Resources.h"

#include <QtCore/qglobal.h>

// The resource initialiser is declared at global scope, so it is called from there.
static void InitVarnockResources() {
    Q_INIT_RESOURCE(varnock);
}

namespace varnock {

void LoadResources() {
    InitVarnockResources();
}

} // namespace varnock
