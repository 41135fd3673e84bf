/*
 * Edits a working copy of the parameter sets, the built-in ones first and the user's after them. A
 * line of the list and its entry in sets_ share one index, so what adds or removes one must do the
 * same to the other. Moving the cursor runs ShowSet, which loads the controls from the entry; a
 * change by the user runs Edited, which writes them back at once. Names are tested only on OK, and
 * the caller then fetches the result with UserSets.
 */
#include "gui/toneedit/ParameterSetsDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

#include "core/midi/Prompter.h"
#include "gui/state/HelpWindow.h"
#include "gui/state/ToneSetSettings.h"
#include "gui/widgets/DialogFrame.h"

namespace varnock {

namespace {

// The letters marked with & differ among these texts (S, N, D, A, T, W), so each Alt shortcut
// leads to one control. A new text needs a free letter.
constexpr const char* kSetsText = "&Sets:";
constexpr const char* kNewText = "&New";
constexpr const char* kDeleteText = "&Delete";
constexpr const char* kNameText = "N&ame:";
constexpr const char* kGroupsTitle = "May change";
constexpr const char* kPartialsTitle = "On partials";
// Indexed by the number that is cast to PartialGroup, so both this table and kGroupNames must keep
// the order of that enum. kGroupNames supplies the object names, such as setPitch, and is not
// displayed.
constexpr const char* kGroupTexts[kPartialGroupCount] = {"Pitch",   "Wave/PCM", "P-Env",  "TVF",
                                                         "TVF-Env", "TVA",      "TVA-Env"};
constexpr const char* kGroupNames[kPartialGroupCount] = {"Pitch",  "Wave", "PitchEnv", "Tvf",
                                                         "TvfEnv", "Tva",  "TvaEnv"};
constexpr const char* kStructureText = "S&tructure too";
constexpr const char* kWavesText = "PCM &waves too";
constexpr const char* kNewName = "My set";
constexpr const char* kBadNamesText =
    "Each set needs a name of its own, without / or \\, and not one of the built-in sets.";

} // namespace

ParameterSetsDialog::ParameterSetsDialog(QWidget* parent, Prompter& prompter,
                                         const std::vector<NamedToneSet>& userSets)
    : QDialog(parent, kDialogFrame), prompter_(prompter), sets_(BuiltInToneSets()) {
    setWindowTitle(QString::fromLatin1(kCaption));
    SetWindowHelp(this, kHelpContext);
    // Counted before the user's sets are appended: rows below this number are built in, and the
    // user's first set sits exactly at it.
    builtInCount_ = static_cast<int>(sets_.size());
    sets_.insert(sets_.end(), userSets.begin(), userSets.end());

    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("setList"));
    for (const NamedToneSet& set : sets_) {
        list_->addItem(QString::fromStdString(set.name));
    }
    auto* add = new QPushButton(QString::fromLatin1(kNewText), this);
    add->setObjectName(QStringLiteral("setNew"));
    // An auto-default button takes the Enter key while it has the focus. With this off, Enter
    // stays with the dialog's default button.
    add->setAutoDefault(false);
    connect(add, &QPushButton::clicked, this, &ParameterSetsDialog::AddSet);
    delete_ = new QPushButton(QString::fromLatin1(kDeleteText), this);
    delete_->setObjectName(QStringLiteral("setDelete"));
    delete_->setAutoDefault(false);
    connect(delete_, &QPushButton::clicked, this, &ParameterSetsDialog::DeleteSet);

    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("setName"));
    connect(name_, &QLineEdit::textEdited, this, &ParameterSetsDialog::Edited);
    auto* groupsBox = new QGroupBox(QString::fromLatin1(kGroupsTitle), this);
    auto* groupsGrid = new QGridLayout(groupsBox);
    for (int g = 0; g < kPartialGroupCount; ++g) {
        groups_[g] = new QCheckBox(QString::fromLatin1(kGroupTexts[g]), groupsBox);
        groups_[g]->setObjectName(QStringLiteral("set%1").arg(kGroupNames[g]));
        // Four boxes to a row: group 3 ends row 0 and group 6 lands in row 1, column 2. Row 2 is
        // left for the structure and wave boxes, each two columns wide.
        groupsGrid->addWidget(groups_[g], g / 4, g % 4);
        connect(groups_[g], &QCheckBox::toggled, this, &ParameterSetsDialog::Edited);
    }
    structure_ = new QCheckBox(QString::fromLatin1(kStructureText), groupsBox);
    structure_->setObjectName(QStringLiteral("setStructure"));
    waves_ = new QCheckBox(QString::fromLatin1(kWavesText), groupsBox);
    waves_->setObjectName(QStringLiteral("setWaves"));
    groupsGrid->addWidget(structure_, 2, 0, 1, 2);
    groupsGrid->addWidget(waves_, 2, 2, 1, 2);
    for (QCheckBox* box : {structure_, waves_}) {
        connect(box, &QCheckBox::toggled, this, &ParameterSetsDialog::Edited);
    }
    auto* partialsBox = new QGroupBox(QString::fromLatin1(kPartialsTitle), this);
    auto* partialsRow = new QHBoxLayout(partialsBox);
    for (int p = 0; p < kPartialCount; ++p) {
        partials_[p] = new QCheckBox(QString::number(p + 1), partialsBox);
        partials_[p]->setObjectName(QStringLiteral("setPartial%1").arg(p + 1));
        partials_[p]->setAccessibleName(QStringLiteral("Partial %1").arg(p + 1));
        partialsRow->addWidget(partials_[p]);
        connect(partials_[p], &QCheckBox::toggled, this, &ParameterSetsDialog::Edited);
    }

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* setsLabel = new QLabel(QString::fromLatin1(kSetsText), this);
    setsLabel->setBuddy(list_);
    auto* left = new QVBoxLayout;
    left->addWidget(setsLabel);
    left->addWidget(list_, 1);
    auto* listButtons = new QHBoxLayout;
    listButtons->addWidget(add);
    listButtons->addWidget(delete_);
    left->addLayout(listButtons);
    auto* nameLabel = new QLabel(QString::fromLatin1(kNameText), this);
    nameLabel->setBuddy(name_);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(nameLabel);
    nameRow->addWidget(name_, 1);
    auto* right = new QVBoxLayout;
    right->addLayout(nameRow);
    right->addWidget(groupsBox);
    right->addWidget(partialsBox);
    right->addStretch();
    auto* row = new QHBoxLayout;
    row->addLayout(left, 1);
    row->addLayout(right, 2);
    auto* column = new QVBoxLayout(this);
    column->addLayout(row, 1);
    column->addWidget(buttons);

    // Connected only now because ShowSet touches nearly all the controls, which must exist by
    // then. Setting the row moves the cursor off "none", so the signal fires and fills them. The
    // cursor starts on the user's first set, or on the first built-in one when the user has none.
    connect(list_, &QListWidget::currentRowChanged, this, &ParameterSetsDialog::ShowSet);
    list_->setCurrentRow(userSets.empty() ? 0 : builtInCount_);
}

// Loads one entry into the controls and enables them only for a user's set. Row -1, which the list
// gives when it has no current line, leaves the controls as they are.
void ParameterSetsDialog::ShowSet(int row) {
    if (row < 0 || row >= static_cast<int>(sets_.size())) {
        return;
    }
    const NamedToneSet& set = sets_[static_cast<std::size_t>(row)];
    const bool own = !BuiltIn(row);
    const QSignalBlocker quietName(name_);
    name_->setText(QString::fromStdString(set.name));
    name_->setEnabled(own);
    for (int g = 0; g < kPartialGroupCount; ++g) {
        // setChecked emits toggled when the state changes, and that would run Edited halfway
        // through the loading. Edited would then store the partials still shown from the previous
        // set into the entry being read here.
        const QSignalBlocker quiet(groups_[g]);
        groups_[g]->setChecked(set.set.HasGroup(static_cast<PartialGroup>(g)));
        groups_[g]->setEnabled(own);
    }
    for (int p = 0; p < kPartialCount; ++p) {
        const QSignalBlocker quiet(partials_[p]);
        partials_[p]->setChecked(set.set.HasPartial(p));
        partials_[p]->setEnabled(own);
    }
    for (auto [box, on] :
         {std::pair{structure_, set.set.Structure()}, std::pair{waves_, set.set.Waves()}}) {
        const QSignalBlocker quiet(box);
        box->setChecked(on);
        box->setEnabled(own);
    }
    delete_->setEnabled(own);
}

// Rebuilds the whole entry from all the controls, whichever of them changed, so a set edited here
// is always made of whole groups. Built-in rows are refused even though their controls are
// disabled.
void ParameterSetsDialog::Edited() {
    const int row = list_->currentRow();
    if (row < 0 || BuiltIn(row) || row >= static_cast<int>(sets_.size())) {
        return;
    }
    std::bitset<kPartialGroupCount> groups;
    for (int g = 0; g < kPartialGroupCount; ++g) {
        groups.set(static_cast<std::size_t>(g), groups_[g]->isChecked());
    }
    std::bitset<kPartialCount> partials;
    for (int p = 0; p < kPartialCount; ++p) {
        partials.set(static_cast<std::size_t>(p), partials_[p]->isChecked());
    }
    NamedToneSet& set = sets_[static_cast<std::size_t>(row)];
    set.name = name_->text().toStdString();
    set.set =
        ToneParameterSet::OfGroups(groups, partials, structure_->isChecked(), waves_->isChecked());
    // Changes only the text of the line; the cursor stays put, so ShowSet does not run and the
    // typing position in the name field is kept.
    list_->item(row)->setText(name_->text());
}

// A new set starts as a copy of the one on the cursor, made of whole groups.
void ParameterSetsDialog::AddSet() {
    // Without a current line currentRow is -1, and the copy is taken from the first set instead.
    const int row = std::max(0, list_->currentRow());
    const ToneParameterSet& from = sets_[static_cast<std::size_t>(row)].set;
    std::bitset<kPartialGroupCount> groups;
    for (int g = 0; g < kPartialGroupCount; ++g) {
        groups.set(static_cast<std::size_t>(g), from.HasGroup(static_cast<PartialGroup>(g)));
    }
    std::bitset<kPartialCount> partials;
    for (int p = 0; p < kPartialCount; ++p) {
        partials.set(static_cast<std::size_t>(p), from.HasPartial(p));
    }
    // The reference from points into sets_, and push_back may move the entries, so it must not be
    // read after this statement. The new entry is complete before the vector grows.
    sets_.push_back(
        {kNewName, ToneParameterSet::OfGroups(groups, partials, from.Structure(), from.Waves())});
    list_->addItem(QString::fromLatin1(kNewName));
    // The entry and its line are both in place by now, so the ShowSet this sets off finds the new
    // set. Adding twice without renaming leaves two sets called "My set", which accept turns down.
    list_->setCurrentRow(list_->count() - 1);
    name_->setFocus();
    name_->selectAll();
}

void ParameterSetsDialog::DeleteSet() {
    const int row = list_->currentRow();
    if (row < 0 || BuiltIn(row)) {
        return;
    }
    // The entry goes first, then its line; takeItem gives up ownership of the item, hence the
    // delete.
    sets_.erase(sets_.begin() + row);
    delete list_->takeItem(row);
    // Removing the line moves the cursor while the removal is still under way, so a row reported
    // then may not match sets_ any more. This call loads the row that is current in the end.
    ShowSet(list_->currentRow());
}

// The offset holds for the dialog's whole life: AddSet appends at the end and DeleteSet refuses
// built-in rows.
std::vector<NamedToneSet> ParameterSetsDialog::UserSets() const {
    return {sets_.begin() + builtInCount_, sets_.end()};
}

// Closes only when every name is usable and unique. The built-in sets go through the loop first,
// so a user's set with a built-in name fails at the insert just as a second "My set" does. On
// failure the dialog stays open with all edits kept.
void ParameterSetsDialog::accept() {
    std::set<std::string> names;
    for (const NamedToneSet& set : sets_) {
        if (!ToneSetSettings::UsableName(set.name) || !names.insert(set.name).second) {
            prompter_.Show({kBadNamesText, kCaption, PromptIcon::Exclamation, PromptButtons::Ok,
                            PromptButton::Ok, this});
            return;
        }
    }
    QDialog::accept();
}

} // namespace varnock
