#pragma once

#include <QWidget>

#include <array>

#include "core/tone/ToneLocks.h"

class QCheckBox;

namespace varnock {

// The check boxes of the tone locks: the common groups in one row, then one
// row of groups per partial. A ticked box keeps the first tone's values.
class LockBoxes : public QWidget {
    Q_OBJECT

  public:
    explicit LockBoxes(QWidget* parent);

    ToneLocks Locks() const;
    void SetLocks(const ToneLocks& locks);

  signals:
    void Changed();

  private:
    QCheckBox* AddBox(const char* text, const QString& name);

    std::array<QCheckBox*, kCommonGroupCount> common_{};
    std::array<std::array<QCheckBox*, kPartialGroupCount>, kPartialCount> partials_{};
};

} // namespace varnock
