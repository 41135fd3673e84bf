#pragma once

#include <QFileDialog>

#include <functional>

namespace varnock {

// Qt's own file dialog as a widget inside a library dialog, so the library
// dialog sees every selection change as it happens. beforeAccept, when set,
// runs first on the accept button and keeps the dialog open by returning
// false. fileSelected, when set, runs with the path of each file the user
// selects in the file list; a line that only becomes current (the list took
// the focus) or that the dialog selects for a typed name is no selection.
// nameTyped, when set, runs with the path the name edit stands for after
// each change the user types there.
class LibraryFileDialog : public QFileDialog {
  public:
    explicit LibraryFileDialog(QWidget* parent);

    // The path the name edit and the selection stand for, or "" when none.
    QString ChosenPath() const;

    std::function<bool()> beforeAccept;
    std::function<void(const QString&)> fileSelected;
    std::function<void(const QString&)> nameTyped;

  protected:
    void accept() override;

  private:
    void SelectionChanged();
    void NameChanged();
};

} // namespace varnock
