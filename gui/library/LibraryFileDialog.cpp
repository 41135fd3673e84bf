#include "gui/library/LibraryFileDialog.h"

#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>

#include "gui/widgets/FileDialogMemory.h"

namespace varnock {

namespace {

struct LabelBuddy {
    const char* label;
    const char* control;
};

// Qt leaves some of its labels without a buddy, and such a label shows the
// "&" of its mnemonic as it stands.
constexpr LabelBuddy kLabelBuddies[] = {{"lookInLabel", "lookInCombo"},
                                        {"fileNameLabel", "fileNameEdit"},
                                        {"fileTypeLabel", "fileTypeCombo"}};

} // namespace

LibraryFileDialog::LibraryFileDialog(QWidget* parent) : QFileDialog(parent) {
    setOption(QFileDialog::DontUseNativeDialog);
    setWindowFlags(Qt::Widget);
    setSizeGripEnabled(false);
    setDirectory(FileDialogMemory::StartFolder());
    for (const LabelBuddy& pair : kLabelBuddies) {
        auto* label = findChild<QLabel*>(QLatin1String(pair.label));
        auto* control = findChild<QWidget*>(QLatin1String(pair.control));
        if (label && control) {
            label->setBuddy(control);
        }
    }
    if (auto* name = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
        connect(name, &QLineEdit::textChanged, this, &LibraryFileDialog::NameChanged);
    }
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

void LibraryFileDialog::NameChanged() {
    // The dialog writes the name of a line chosen in the list there itself.
    const auto* name = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (nameTyped && window()->focusWidget() == name) {
        nameTyped(ChosenPath());
    }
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
