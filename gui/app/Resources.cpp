#include "gui/app/Resources.h"

#include <QApplication>
#include <QIcon>
#include <QtCore/qglobal.h>

#include "gui/app/Platform.h"

// The resource initialiser is declared at global scope, so it is called from there.
static void InitVarnockResources() {
    Q_INIT_RESOURCE(varnock);
}

namespace varnock {

void LoadResources() {
    InitVarnockResources();
    QApplication::setWindowIcon(QIcon(QString::fromLatin1(kLogoResource)));
}

} // namespace varnock
