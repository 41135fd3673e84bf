/*
 * Fills a two-column list with each file's path and reason, all in the constructor, so the vector
 * need not outlive the call.
 */
#include "gui/tools/UnreadFilesDialog.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace varnock {

UnreadFilesDialog::UnreadFilesDialog(const std::vector<IndexedFile>& files, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(kTitle);
    auto* list = new QTreeWidget;
    list->setHeaderLabels({"File", "Why"});
    list->setRootIsDecorated(false);
    for (const IndexedFile& file : files) {
        // The path's bytes as the file system keeps them, whatever their encoding.
        list->addTopLevelItem(
            new QTreeWidgetItem({QFile::decodeName(QByteArray::fromStdString(file.path)),
                                 QString::fromStdString(file.reason)}));
    }
    // The first column grows to fit the longest path.
    list->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    // Close has the reject role, so the box emits rejected, never accepted; wired to accept, the
    // dialog ends with the Accepted result.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list);
    layout->addWidget(buttons);
    resize(720, 320);
}

} // namespace varnock
