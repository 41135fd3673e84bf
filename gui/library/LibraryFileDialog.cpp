#include "gui/library/LibraryFileDialog.h"

namespace varnock {

LibraryFileDialog::LibraryFileDialog(QWidget* parent) : QFileDialog(parent) {
    setOption(QFileDialog::DontUseNativeDialog);
    setWindowFlags(Qt::Widget);
    setSizeGripEnabled(false);
    setDirectory(QDir::currentPath());
}

QString LibraryFileDialog::ChosenPath() const {
    return selectedFiles().value(0);
}

void LibraryFileDialog::accept() {
    if (beforeAccept && !beforeAccept()) {
        return;
    }
    QFileDialog::accept();
}

} // namespace varnock
