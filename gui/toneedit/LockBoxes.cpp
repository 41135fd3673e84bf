/*
 * Builds a grid of check boxes and translates between their ticks and a ToneLocks value. The ticks
 * are the sole store: Locks reads them afresh on each call and SetLocks writes them back. A toggle
 * by the user is passed on as Changed, which tells the owner to ask for Locks again.
 */
#include "gui/toneedit/LockBoxes.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>

namespace varnock {

namespace {

constexpr const char* kLocksTitle = "Locks";
constexpr const char* kCommonTexts[kCommonGroupCount] = {"&Structure", "Partial &mute", "&Name"};
constexpr const char* kCommonNames[kCommonGroupCount] = {"Structure", "Mute", "Name"};
constexpr const char* kPartialTexts[kPartialGroupCount] = {"Pitch",   "Wave/PCM", "P-Env",  "TVF",
                                                           "TVF-Env", "TVA",      "TVA-Env"};
constexpr const char* kPartialNames[kPartialGroupCount] = {"Pitch",  "Wave", "PitchEnv", "Tvf",
                                                           "TvfEnv", "Tva",  "TvaEnv"};
// Its key leads to the row's first box; the columns repeat their texts.
constexpr const char* kPartialRowText = "Partial &%1";

} // namespace

LockBoxes::LockBoxes(QWidget* parent) : QWidget(parent) {
    auto* group = new QGroupBox(QString::fromLatin1(kLocksTitle), this);
    auto* grid = new QGridLayout(group);
    for (int g = 0; g < kCommonGroupCount; ++g) {
        common_[g] = AddBox(kCommonTexts[g], QStringLiteral("lock%1").arg(kCommonNames[g]));
        // Each common box spans two columns: g = 0, 1, 2 start at columns 1, 3, 5, so the three
        // lie over the first six of the seven partial columns.
        grid->addWidget(common_[g], 0, 1 + 2 * g, 1, 2);
    }
    for (int p = 0; p < kPartialCount; ++p) {
        auto* row = new QLabel(QString::fromLatin1(kPartialRowText).arg(p + 1), group);
        grid->addWidget(row, 1 + p, 0);
        for (int g = 0; g < kPartialGroupCount; ++g) {
            QCheckBox* box = AddBox(kPartialTexts[g],
                                    QStringLiteral("lock%1%2").arg(p + 1).arg(kPartialNames[g]));
            // The box shows just its group, the same text in each row, so the accessible name adds
            // the partial: p = 1 with TVF gives "Partial 2 TVF".
            box->setAccessibleName(QStringLiteral("Partial %1 %2").arg(p + 1).arg(box->text()));
            grid->addWidget(box, 1 + p, 1 + g);
            partials_[p][g] = box;
        }
        row->setBuddy(partials_[p][0]);
    }
    auto* outer = new QGridLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(group);
}

QCheckBox* LockBoxes::AddBox(const char* text, const QString& name) {
    // The box starts as a child of this widget; adding it to the grid moves it under the group
    // box, which then owns it.
    auto* box = new QCheckBox(QString::fromLatin1(text), this);
    box->setObjectName(name);
    connect(box, &QCheckBox::toggled, this, &LockBoxes::Changed);
    return box;
}

ToneLocks LockBoxes::Locks() const {
    ToneLocks locks;
    for (int g = 0; g < kCommonGroupCount; ++g) {
        locks.Set(static_cast<CommonGroup>(g), common_[g]->isChecked());
    }
    for (int p = 0; p < kPartialCount; ++p) {
        for (int g = 0; g < kPartialGroupCount; ++g) {
            locks.Set(p, static_cast<PartialGroup>(g), partials_[p][g]->isChecked());
        }
    }
    return locks;
}

void LockBoxes::SetLocks(const ToneLocks& locks) {
    // Blocks this widget's own signals, not those of the boxes: their toggled still fires, but
    // Changed stays silent, so setting locks from code does not start the owner's update.
    const QSignalBlocker quiet(this);
    for (int g = 0; g < kCommonGroupCount; ++g) {
        common_[g]->setChecked(locks.Locked(static_cast<CommonGroup>(g)));
    }
    for (int p = 0; p < kPartialCount; ++p) {
        for (int g = 0; g < kPartialGroupCount; ++g) {
            partials_[p][g]->setChecked(locks.Locked(p, static_cast<PartialGroup>(g)));
        }
    }
}

} // namespace varnock
