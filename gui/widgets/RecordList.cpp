/*
 * Sets up a tree widget as a flat two-column list, each row a top-level item in the order added.
 */
#include "gui/widgets/RecordList.h"

#include <QHeaderView>

namespace varnock {

namespace {

// The length is passed along because a string_view need not end in a NUL.
QString Latin1(std::string_view text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

RecordList::RecordList(QWidget* parent, const QString& firstHeading, const QString& secondHeading)
    : QTreeWidget(parent) {
    setColumnCount(2);
    setHeaderLabels({firstHeading, secondHeading});
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSortingEnabled(false);
    // Whole texts, the list scrolling sideways when they are wider than it.
    setTextElideMode(Qt::ElideNone);
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Otherwise the last column would fill the view instead of following its contents.
    header()->setStretchLastSection(false);
}

void RecordList::AddRow(std::string_view line, std::string_view record) {
    // The list as parent both appends the row and owns it.
    auto* row = new QTreeWidgetItem(this, {Latin1(line), Latin1(record)});
    row->setToolTip(0, row->text(1));
    row->setToolTip(1, row->text(1));
}

} // namespace varnock
