/*
 * Opens library files dropped on the program's windows through one event filter on the
 * application. The constructor switches drops on for the windows that exist, and the Show case
 * does it for those shown later; drag and drop events then come here before the target widget sees
 * them. Drags without a library file are passed on, so widgets keep their own drops.
 */
#include "gui/app/LibraryDrop.h"

#include <QApplication>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

namespace varnock {

namespace {

QStringList LibraryFiles(const QMimeData* mime) {
    QStringList files;
    if (mime == nullptr) {
        return files;
    }
    for (const QUrl& url : mime->urls()) {
        if (url.isLocalFile() && LibraryDrop::IsLibraryFile(url.toLocalFile())) {
            files << url.toLocalFile();
        }
    }
    return files;
}

} // namespace

LibraryDrop::LibraryDrop(std::function<void(const QString&)> open) : open_(std::move(open)) {
    qApp->installEventFilter(this);
    for (QWidget* window : QApplication::topLevelWidgets()) {
        window->setAcceptDrops(true);
    }
}

LibraryDrop::~LibraryDrop() {
    qApp->removeEventFilter(this);
}

// The test goes by the last suffix in lower case, so "A.MID" passes and "a.mid.bak" does not.
bool LibraryDrop::IsLibraryFile(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("syx") || suffix == QLatin1String("mid");
}

bool LibraryDrop::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Show:
        if (auto* widget = qobject_cast<QWidget*>(watched); widget && widget->isWindow()) {
            widget->setAcceptDrops(true);
        }
        return false;
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        // One library file among the dragged ones is enough to accept; LibraryFiles leaves the
        // others out on the drop.
        if (LibraryFiles(drag->mimeData()).isEmpty()) {
            return false;
        }
        drag->acceptProposedAction();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QStringList files = LibraryFiles(drop->mimeData());
        if (files.isEmpty()) {
            return false;
        }
        drop->acceptProposedAction();
        for (const QString& file : files) {
            open_(file);
        }
        return true;
    }
    default:
        return false;
    }
}

} // namespace varnock
