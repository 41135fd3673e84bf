#pragma once

#include <QDialog>

#include <array>
#include <cstdint>
#include <vector>

#include "core/tone/ToneParameterSet.h"

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace varnock {

class Prompter;

// "Parameter Sets": the user's own sets of what Mutate, Morph and the Hill
// Climber may change, made of whole groups on chosen partials, with
// structure and PCM wave changes ticked only when wanted. The built-in sets
// are listed to copy from but cannot be changed. OK hands the user's sets
// back; nothing is written here.
class ParameterSetsDialog : public QDialog {
    Q_OBJECT

  public:
    static constexpr const char* kCaption = "Parameter Sets";
    static constexpr std::uint32_t kHelpContext = 1184;

    ParameterSetsDialog(QWidget* parent, Prompter& prompter,
                        const std::vector<NamedToneSet>& userSets);

    // The user's sets as the dialog leaves them, in list order.
    std::vector<NamedToneSet> UserSets() const;

    void accept() override;

  private:
    void ShowSet(int row);
    void Edited();
    void AddSet();
    void DeleteSet();
    bool BuiltIn(int row) const { return row >= 0 && row < builtInCount_; }

    Prompter& prompter_;
    std::vector<NamedToneSet> sets_;
    int builtInCount_ = 0;
    QListWidget* list_ = nullptr;
    QLineEdit* name_ = nullptr;
    std::array<QCheckBox*, kPartialGroupCount> groups_{};
    std::array<QCheckBox*, kPartialCount> partials_{};
    QCheckBox* structure_ = nullptr;
    QCheckBox* waves_ = nullptr;
    QPushButton* delete_ = nullptr;
};

} // namespace varnock
