#pragma once

#include <QFileDialog>

#include <functional>

namespace varnock {

// Qt's own file dialog as a widget inside a library dialog, so the library
// dialog sees every selection change as it happens. beforeAccept, when set,
// runs first on the accept button and keeps the dialog open by returning
// false.
class LibraryFileDialog : public QFileDialog {
  public:
    explicit LibraryFileDialog(QWidget* parent);

    // The path the name edit and the selection stand for, or "" when none.
    QString ChosenPath() const;

    std::function<bool()> beforeAccept;

  protected:
    void accept() override;
};

} // namespace varnock
