#pragma once

#include <QTreeWidget>

#include <functional>
#include <string>
#include <vector>

namespace varnock {

// The folders of the collection's files as they lie on disk, the path they
// all share as the one top line. Choosing a line tells the path's bytes;
// the top line tells an empty path, for every record.
class CollectionFolderTree : public QTreeWidget {
  public:
    using ChosenFunction = std::function<void(const std::string& folder)>;

    explicit CollectionFolderTree(ChosenFunction chosen, QWidget* parent = nullptr);

    // folders: paths in byte order. The folder chosen stays chosen while it is
    // still there; else the top line is.
    void SetFolders(const std::vector<std::string>& folders);
    // The chosen folder's path; empty for the top line or none.
    std::string ChosenFolder() const;
    // The line of the folder's path; nullptr when it is not shown.
    QTreeWidgetItem* FindFolder(const std::string& folder) const;

  private:
    ChosenFunction chosen_;
    bool filling_ = false;
};

} // namespace varnock
