#pragma once

#include <QDialog>

#include <string>

#include "core/collection/CollectionIndex.h"
#include "core/synth/ToneRecord.h"
#include "gui/dialogs/CollectionModel.h"

class QLineEdit;
class QTableView;

namespace varnock {

class Prompter;

// Chooses one tone record of the collection's index by part of its name.
// The index is opened for the dialog alone, so a scan running in the
// Collection window goes on undisturbed.
class CollectionToneDialog : public QDialog {
  public:
    static constexpr const char* kCaption = "Tone from the Collection";
    // Rows listed at most; typing narrows the list to what is wanted.
    static constexpr std::size_t kListLimit = 5000;

    CollectionToneDialog(QWidget* parent, Prompter& prompter);

    // Opens the index at path and lists its tones; false (the user told)
    // when it cannot be read.
    bool Open(const std::string& path);
    // The chosen tone's name and bytes; false when none is chosen or the
    // index no longer holds it.
    bool Chosen(std::string& name, ToneRecord& tone);

  private:
    void Search();
    void Tell(const std::string& text);

    Prompter& prompter_;
    CollectionIndex index_;
    CollectionModel model_;
    QLineEdit* search_ = nullptr;
    QTableView* view_ = nullptr;
};

} // namespace varnock
