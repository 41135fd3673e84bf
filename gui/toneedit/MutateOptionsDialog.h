#pragma once

#include <QDialog>

#include <cstdint>

#include "core/tone/ToneLocks.h"

class QSpinBox;

namespace varnock {

class LockBoxes;

// "Mutate Options": how far "&Mutate" moves a tone toward its random draws
// and which groups it leaves alone. 100 % with nothing locked is the plain
// mutation.
class MutateOptionsDialog : public QDialog {
    Q_OBJECT

  public:
    static constexpr const char* kCaption = "Mutate Options";
    static constexpr std::uint32_t kHelpContext = 1120;

    MutateOptionsDialog(QWidget* parent, const ToneLocks& locks, int amount);

    ToneLocks Locks() const;
    int Amount() const;

  private:
    QSpinBox* amount_ = nullptr;
    LockBoxes* locks_ = nullptr;
};

} // namespace varnock
