/*
 * Adds a group of radio buttons to the selection dialog, which set the part the next choice goes
 * to. A radio's index in buttons_, its id in the button group and the value of currentPart_ are
 * the same zero-based number. The base class runs SetUp at the first showing, which places the
 * radios through LayOutExtras before the current one is checked.
 */
#include "gui/dialogs/PartSelectDialog.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QListWidget>
#include <QRadioButton>
#include <QSignalBlocker>

#include "gui/widgets/DialogUnits.h"

namespace varnock {

namespace {

// Dialog units: radio buttons in rows of two inside the group box.
constexpr int kGroupX = 156; // the column right of the list
constexpr int kGroupWidth = 76;
constexpr int kRadioWidth = 32;
constexpr int kRadioHeight = 10;
constexpr int kRadioRowStep = 12;
constexpr int kGroupTop = 12;

} // namespace

PartSelectDialog::PartSelectDialog(QWidget* parent, ProgramState& state, MidiLink& link,
                                   SynthMemory& memory, const char* resourceName,
                                   const char* labelText, const char* groupTitle,
                                   std::vector<const char*> radioTexts, int part,
                                   std::uint32_t helpNumber)
    : SelectDialog(parent, state, link, memory, resourceName, labelText, helpNumber),
      group_(new QGroupBox(QString::fromLatin1(groupTitle), this)),
      radios_(new QButtonGroup(this)) {
    // Must be below the number of radioTexts, as SetUp indexes buttons_ with it unchecked.
    currentPart_ = static_cast<std::int16_t>(part);
    group_->setObjectName(QString::number(kGroupId));
    for (std::size_t i = 0; i < radioTexts.size(); ++i) {
        auto* radio = new QRadioButton(QString::fromLatin1(radioTexts[i]), group_);
        radio->setObjectName(QString::number(kFirstRadioId + static_cast<int>(i)));
        radios_->addButton(radio, static_cast<int>(i));
        buttons_.push_back(radio);
    }
    // idClicked comes from a user's click and not from setChecked, so the check made in SetUp does
    // not run PartPicked.
    connect(radios_, &QButtonGroup::idClicked, this, &PartSelectDialog::PartPicked);
}

void PartSelectDialog::SetUp() {
    SelectDialog::SetUp();
    buttons_[static_cast<std::size_t>(currentPart_)]->setChecked(true);
}

void PartSelectDialog::LayOutExtras(int y) {
    const DialogUnits du(this);
    // Rounds up, so an odd last button gets its own row: 8 buttons give 9 / 2 = 4 rows, 7 also
    // give 4, and 2 give 1.
    const int rows = static_cast<int>(buttons_.size() + 1) / 2;
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        // The radios are children of the group box, so these positions count from its corner.
        // Button 3 goes in the right column, second row: x = 6 + 36 = 42, y = 12 + 12 = 24.
        du.Place(buttons_[i], 6 + static_cast<int>(i % 2) * (kRadioWidth + 4),
                 kGroupTop + static_cast<int>(i / 2) * kRadioRowStep, kRadioWidth, kRadioHeight);
    }
    du.Place(group_, kGroupX, y, kGroupWidth, kGroupTop + rows * kRadioRowStep + 2);
}

void PartSelectDialog::PartPicked() {
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        if (buttons_[i]->isChecked()) {
            currentPart_ = static_cast<std::int16_t>(i);
            break;
        }
    }
    ShowCurrent();
    // The base class acts on selection changes, so a line left selected could not be chosen for
    // the new part by clicking it again. The signals are blocked while the selection is dropped.
    const QSignalBlocker blocker(List());
    List()->setCurrentRow(-1);
    List()->clearSelection();
}

} // namespace varnock
