#pragma once

#include <QObject>
#include <QString>

#include <functional>

namespace varnock {

// Library files (.syx, .mid) dropped on any of the program's windows go to
// the handler, one by one, as files handed over on the command line do.
// Watches the whole application: every window takes drops once shown.
class LibraryDrop : public QObject {
  public:
    explicit LibraryDrop(std::function<void(const QString&)> open);
    ~LibraryDrop() override;

    static bool IsLibraryFile(const QString& path);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    std::function<void(const QString&)> open_;
};

} // namespace varnock
