#pragma once

#include <QTreeWidget>

#include <string_view>

namespace varnock {

// A list of lines with a second column beside each: a line's text as the
// system words it, and the same thing in the user's terms (slots and names).
// Rows keep the order they were added in; arrows and Page keys move through
// them and both columns show, the first as wide as its longest line.
class RecordList : public QTreeWidget {
  public:
    RecordList(QWidget* parent, const QString& firstHeading, const QString& secondHeading);

    // Latin-1 texts, as the core writes them.
    void AddRow(std::string_view line, std::string_view record);
    int Count() const { return topLevelItemCount(); }
    QTreeWidgetItem* Row(int row) const { return topLevelItem(row); }
};

} // namespace varnock
