/*
 * Turns a flat list of folder paths into a tree widget. The paths are split at their slashes into
 * nodes kept in name order, the leading part they share is folded into one top line, and the rest
 * become items carrying their full path as bytes beside the decoded text. A callback reports a
 * change of the current line; it is held back while the tree is refilled, then runs once if the
 * choice ended up different.
 */
#include "gui/tools/CollectionFolderTree.h"

#include <QFile>
#include <QHeaderView>

#include <map>
#include <memory>

namespace varnock {
namespace {

constexpr int kPathRole = Qt::UserRole;

// One folder and those below it, by name.
struct FolderNode {
    std::map<std::string, std::unique_ptr<FolderNode>> children;
    bool holdsFiles = false;
};

QByteArray Path(const std::string& bytes) {
    return QByteArray::fromStdString(bytes);
}

// Empty parts are skipped, so "/a//b/" gives node a with node b below it. Only the node of the
// last part is marked as holding files; the ones passed on the way keep their mark as it was.
void AddFolder(FolderNode& root, const std::string& folder) {
    FolderNode* node = &root;
    std::size_t from = 0;
    while (from < folder.size()) {
        const std::size_t slash = std::min(folder.find('/', from), folder.size());
        if (slash > from) {
            std::unique_ptr<FolderNode>& child = node->children[folder.substr(from, slash - from)];
            if (!child) {
                child = std::make_unique<FolderNode>();
            }
            node = child.get();
        }
        from = slash + 1;
    }
    node->holdsFiles = true;
}

void AddChildren(QTreeWidgetItem* parent, const FolderNode& node, const std::string& path) {
    for (const auto& [name, child] : node.children) {
        const std::string childPath = path + "/" + name;
        auto* item = new QTreeWidgetItem(parent, {QFile::decodeName(Path(name))});
        item->setData(0, kPathRole, Path(childPath));
        AddChildren(item, *child, childPath);
    }
}

QTreeWidgetItem* FindUnder(QTreeWidgetItem* item, const QByteArray& path) {
    if (item->data(0, kPathRole).toByteArray() == path) {
        return item;
    }
    for (int i = 0; i < item->childCount(); ++i) {
        if (QTreeWidgetItem* found = FindUnder(item->child(i), path)) {
            return found;
        }
    }
    return nullptr;
}

} // namespace

CollectionFolderTree::CollectionFolderTree(ChosenFunction chosen, QWidget* parent)
    : QTreeWidget(parent), chosen_(std::move(chosen)) {
    setHeaderHidden(true);
    setColumnCount(1);
    header()->setStretchLastSection(true);
    connect(this, &QTreeWidget::currentItemChanged, this, [this] {
        if (!filling_) {
            chosen_(ChosenFolder());
        }
    });
}

void CollectionFolderTree::SetFolders(const std::vector<std::string>& folders) {
    const std::string chosen = ChosenFolder();
    filling_ = true;
    clear();
    FolderNode root;
    for (const std::string& folder : folders) {
        AddFolder(root, folder);
    }
    // The folders every file lies under are one line, not a chain of lines.
    const FolderNode* top = &root;
    // With "/m/x/a" and "/m/x/b" the top line becomes "/m/x" with a and b below it. If "/m" is
    // itself in the list, the folding stops there.
    std::string topPath;
    while (!top->holdsFiles && top->children.size() == 1) {
        topPath += "/" + top->children.begin()->first;
        top = top->children.begin()->second.get();
    }
    if (!folders.empty()) {
        auto* item = new QTreeWidgetItem(
            this, {topPath.empty() ? QStringLiteral("/") : QFile::decodeName(Path(topPath))});
        item->setData(0, kPathRole, QByteArray());
        AddChildren(item, *top, topPath);
        item->setExpanded(true);
    }
    QTreeWidgetItem* current = chosen.empty() ? nullptr : FindFolder(chosen);
    setCurrentItem(current ? current : topLevelItem(0));
    filling_ = false;
    // clear() and setCurrentItem() stayed silent because of filling_, so a chosen folder that has
    // gone is reported here, once.
    if (ChosenFolder() != chosen) {
        chosen_(ChosenFolder());
    }
}

std::string CollectionFolderTree::ChosenFolder() const {
    const QTreeWidgetItem* item = currentItem();
    return item ? item->data(0, kPathRole).toByteArray().toStdString() : std::string();
}

QTreeWidgetItem* CollectionFolderTree::FindFolder(const std::string& folder) const {
    QTreeWidgetItem* top = topLevelItem(0);
    return top ? FindUnder(top, Path(folder)) : nullptr;
}

} // namespace varnock
