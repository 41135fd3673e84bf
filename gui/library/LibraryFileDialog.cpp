#include "gui/library/LibraryFileDialog.h"

#include <QFileSystemModel>
#include <QLineEdit>
#include <QListView>

namespace varnock {

LibraryFileDialog::LibraryFileDialog(QWidget* parent) : QFileDialog(parent) {
    setOption(QFileDialog::DontUseNativeDialog);
    setWindowFlags(Qt::Widget);
    setSizeGripEnabled(false);
    setDirectory(QDir::currentPath());
    // The list and the detail view share this selection.
    if (auto* files = findChild<QListView*>(QStringLiteral("listView"))) {
        connect(files->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                &LibraryFileDialog::SelectionChanged);
    }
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

void LibraryFileDialog::SelectionChanged() {
    // The dialog selects a typed name in the list by itself; that is no
    // choice in the list.
    if (window()->focusWidget() == findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
        return;
    }
    const auto* files = findChild<QListView*>(QStringLiteral("listView"));
    const QModelIndexList rows = files->selectionModel()->selectedRows();
    if (fileSelected && !rows.isEmpty()) {
        fileSelected(rows.first().data(QFileSystemModel::FilePathRole).toString());
    }
}

} // namespace varnock
