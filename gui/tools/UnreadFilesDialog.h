#pragma once

#include <QDialog>

#include <vector>

#include "core/collection/CollectionIndex.h"

namespace varnock {

// The library files a scan found but could not read, each with the reason.
class UnreadFilesDialog : public QDialog {
  public:
    static constexpr const char* kTitle = "Files Not Read";

    UnreadFilesDialog(const std::vector<IndexedFile>& files, QWidget* parent);
};

} // namespace varnock
