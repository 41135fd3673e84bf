/*
 * Runs a name search over the collection's index and hands back the one tone picked from the
 * result. Open comes first, since Search and Chosen both query the index it opens. Each edit of
 * the search field runs Search, which replaces the model's rows and selects the first. Chosen uses
 * the selected row only for its id and name and reads the bytes from the index again, so a record
 * can still fail there after being listed.
 */
#include "gui/dialogs/CollectionToneDialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

#include "core/midi/Prompter.h"
#include "gui/widgets/DialogFrame.h"

namespace varnock {

namespace {

constexpr const char* kSearchText = "&Name:";
// Room for a name, its position and a good part of its file's path.
constexpr int kWidthChars = 90;
constexpr int kHeightLines = 24;
constexpr const char* kGoneText = "That tone is no longer in the collection.";

} // namespace

CollectionToneDialog::CollectionToneDialog(QWidget* parent, Prompter& prompter)
    : QDialog(parent, kDialogFrame), prompter_(prompter) {
    setWindowTitle(QString::fromLatin1(kCaption));
    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("collectionSearch"));
    connect(search_, &QLineEdit::textChanged, this, &CollectionToneDialog::Search);
    auto* label = new QLabel(QString::fromLatin1(kSearchText), this);
    label->setBuddy(search_);

    view_ = new QTableView(this);
    view_->setObjectName(QStringLiteral("collectionTones"));
    // The view does not own its model; the model is a member of the dialog.
    view_->setModel(&model_);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Search asks for tones alone, so the kind would read the same on every row. Hiding works only
    // after setModel, as the header has no sections before it.
    view_->setColumnHidden(CollectionModel::kKind, true);
    view_->verticalHeader()->hide();
    view_->horizontalHeader()->setStretchLastSection(true);
    connect(view_, &QTableView::doubleClicked, this, &QDialog::accept);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(label);
    searchRow->addWidget(search_, 1);
    auto* column = new QVBoxLayout(this);
    column->addLayout(searchRow);
    column->addWidget(view_, 1);
    column->addWidget(buttons);
    // Measured in the dialog's font, so the window grows with larger text.
    resize(fontMetrics().averageCharWidth() * kWidthChars,
           fontMetrics().lineSpacing() * kHeightLines);
}

bool CollectionToneDialog::Open(const std::string& path) {
    if (index_.Open(path) != kCollectionOk) {
        Tell(index_.Error());
        return false;
    }
    // The field has not changed yet, so no signal would fill the list the first time.
    Search();
    return true;
}

void CollectionToneDialog::Search() {
    RecordQuery query;
    query.text = search_->text().toStdString();
    query.kind = RecordKind::Tone;
    query.limit = kListLimit;
    std::vector<IndexedRecord> found;
    if (index_.Search(query, found) != kCollectionOk) {
        Tell(index_.Error());
    }
    model_.SetRecords(std::move(found));
    view_->resizeColumnsToContents();
    // With the first row selected, OK has a tone to give without a click. An empty result leaves
    // no selection, and Chosen then returns false.
    if (model_.rowCount() > 0) {
        view_->selectRow(0);
    }
}

// Writes name and tone only on success; each false return leaves both as the caller passed them.
// Without a selection it returns false with no message.
bool CollectionToneDialog::Chosen(std::string& name, ToneRecord& tone) {
    const QModelIndexList rows = view_->selectionModel()->selectedRows();
    if (rows.isEmpty()) {
        return false;
    }
    const IndexedRecord& chosen = model_.Record(rows.first().row());
    std::vector<IndexedRecord> records;
    // The size must match exactly, because the copy below fills tone from its start and does no
    // bounds check of its own. The order of the two tests matters too: the record is looked at
    // only after the index reported success.
    if (index_.Records({chosen.id}, records) != kCollectionOk ||
        records.front().bytes.size() != tone.size()) {
        Tell(index_.Error().empty() ? kGoneText : index_.Error());
        return false;
    }
    std::copy(records.front().bytes.begin(), records.front().bytes.end(), tone.begin());
    name = chosen.name;
    return true;
}

void CollectionToneDialog::Tell(const std::string& text) {
    prompter_.Show(
        {text, kCaption, PromptIcon::Exclamation, PromptButtons::Ok, PromptButton::Ok, this});
}

} // namespace varnock
