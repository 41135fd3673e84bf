/*
 * Works the inner widgets of a QFileDialog, found by their object names, through focus, clicks and
 * signals. Those widgets belong to Qt's own dialog, so a native one cannot be driven this way. The
 * list helpers set the directory first and then poll, because the file model fills in its rows in
 * the background.
 */
#include "tests/support/gui/FileDialogDriver.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace varnock::testing {
namespace {

// Goes by role because the label of the accept button changes with the dialog's use; null when no
// button has the role.
QPushButton* ButtonOfRole(QFileDialog* files, QDialogButtonBox::ButtonRole role) {
    auto* box = files->findChild<QDialogButtonBox*>("buttonBox");
    for (QAbstractButton* button : box->buttons()) {
        if (box->buttonRole(button) == role) {
            return static_cast<QPushButton*>(button);
        }
    }
    return nullptr;
}

// The file type whose pattern names the suffix, else the one for all files.
int TypeListing(const QFileDialog* files, const QString& suffix) {
    const QStringList types = files->nameFilters();
    for (int i = 0; i < types.size(); ++i) {
        // The first matching type wins. Without the check for an empty suffix, "*." would match
        // any type that names a suffix.
        if (!suffix.isEmpty() && types[i].contains("*." + suffix, Qt::CaseInsensitive)) {
            return i;
        }
    }
    for (int i = 0; i < types.size(); ++i) {
        if (types[i].startsWith("All Files")) {
            return i;
        }
    }
    return 0;
}

// The list and the detail view share one selection; only one is shown.
QAbstractItemView* ShownFileList(QFileDialog* files) {
    return files->findChild<QAbstractItemView*>(
        files->viewMode() == QFileDialog::Detail ? "treeView" : "listView");
}

} // namespace

QPushButton* AcceptButton(QFileDialog* files) {
    return ButtonOfRole(files, QDialogButtonBox::AcceptRole);
}

QPushButton* RejectButton(QFileDialog* files) {
    return ButtonOfRole(files, QDialogButtonBox::RejectRole);
}

void ChooseFileType(QFileDialog* files, int type) {
    auto* types = files->findChild<QComboBox*>("fileTypeCombo");
    if (type >= types->count()) {
        return;
    }
    types->setCurrentIndex(type);
    // setCurrentIndex() does not emit activated, which Qt keeps for a choice made by the user, so
    // it is sent by hand to make the dialog apply the filter.
    emit types->activated(type);
}

void TypeFileName(QFileDialog* files, const QString& name) {
    // The dialog treats a name typed with the focus elsewhere differently.
    files->window()->activateWindow();
    // On failure QVERIFY returns from this function, before the name is typed.
    QVERIFY(QTest::qWaitForWindowActive(files->window()));
    auto* edit = files->findChild<QLineEdit*>("fileNameEdit");
    edit->setFocus(Qt::OtherFocusReason);
    edit->setText(name);
}

void TypeAndConfirm(QFileDialog* files, const QString& path) {
    TypeFileName(files, path);
    AcceptButton(files)->click();
}

bool ClickInFileList(QFileDialog* files, const QString& path) {
    const QFileInfo info(path);
    files->setDirectory(info.absolutePath());
    // The type is set before the search, since the list leaves out files the current filter does
    // not match.
    ChooseFileType(files, TypeListing(files, info.suffix().toLower()));
    QAbstractItemView* view = ShownFileList(files);
    if (!view) {
        return false;
    }
    QModelIndex found;
    // Each try walks the rows again, as they may arrive late or in another order. The shown text
    // must equal the file name exactly, case included.
    const bool shown = QTest::qWaitFor([&] {
        QAbstractItemModel* model = view->model();
        for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
            const QModelIndex index = model->index(row, 0, view->rootIndex());
            if (index.data().toString() == info.fileName()) {
                found = index;
                return true;
            }
        }
        return false;
    });
    if (!shown) {
        return false;
    }
    // A line outside the visible part has no point in the viewport to click, so it is scrolled in
    // first.
    view->scrollTo(found);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(found).center());
    return true;
}

bool TabIntoFileList(QFileDialog* files, const QString& dir) {
    files->setDirectory(dir);
    QAbstractItemView* view = ShownFileList(files);
    // The view needs a row before it gets the focus, or there would be no line to make current.
    if (!view ||
        !QTest::qWaitFor([view] { return view->model()->rowCount(view->rootIndex()) > 0; })) {
        return false;
    }
    files->window()->activateWindow();
    if (!QTest::qWaitForWindowActive(files->window())) {
        return false;
    }
    // The reason matters: a view picks a current line when focus comes by Tab, but not when it
    // comes by mouse.
    view->setFocus(Qt::TabFocusReason);
    return QTest::qWaitFor([view] { return view->currentIndex().isValid(); });
}

} // namespace varnock::testing
