#pragma once

#include <QDialog>

#include <cstdint>
#include <vector>

#include "core/tone/ToneLocks.h"
#include "core/tone/ToneParameterSet.h"

class QSpinBox;

namespace varnock {

class LockBoxes;
class ToneSetCombo;

// "Mutate Options": how far "&Mutate" moves a tone toward its random draws,
// which parameter set it may change and which groups it leaves alone. 100 %
// on everything with nothing locked is the plain mutation.
class MutateOptionsDialog : public QDialog {
    Q_OBJECT

  public:
    static constexpr const char* kCaption = "Mutate Options";
    static constexpr std::uint32_t kHelpContext = 1120;

    MutateOptionsDialog(QWidget* parent, const ToneLocks& locks, int amount,
                        std::vector<NamedToneSet> sets, int chosenSet);

    ToneLocks Locks() const;
    int Amount() const;
    const NamedToneSet& Set() const;

  private:
    QSpinBox* amount_ = nullptr;
    LockBoxes* locks_ = nullptr;
    ToneSetCombo* set_ = nullptr;
};

} // namespace varnock
