/*
 * Moves messages from the monitor's ring into a table model, where the user can filter, pause,
 * clear and save them. Showing the window empties the ring, turns recording on and starts the
 * timer. Each tick then pops what has arrived, decodes it and hands it to the model as one batch.
 * Hiding turns recording off and drains a last time. Pausing and filtering change which rows the
 * model shows, not what is recorded, and both ways of saving write the rows shown at that moment.
 */
#include "gui/tools/MonitorWindow.h"
#include "gui/widgets/FileTypes.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

#include <span>

#include "core/midi/Clock.h"
#include "core/midi/Prompter.h"
#include "core/monitor/MessageRing.h"
#include "core/monitor/MonitorFiles.h"
#include "core/monitor/MonitorMidiSystem.h"
#include "core/synth/SynthMemory.h"
#include "gui/state/HelpWindow.h"

namespace varnock {

namespace {

constexpr const char* kSaveExclusiveText = "Save as .syx";
constexpr const char* kSaveTextText = "Save as text";
// The same with their keys; the boxes and file dialogs take the plain texts.
constexpr const char* kSaveExclusiveButton = "Save as .sy&x";
constexpr const char* kSaveTextButton = "Save as &text";

// The box is made without a parent: the window becomes its owner once BuildControls adds the row
// to the window's own layout. AddButton relies on the same.
QCheckBox* AddCheck(QHBoxLayout* row, const char* text, bool checked) {
    auto* box = new QCheckBox(QString::fromLatin1(text));
    box->setChecked(checked);
    row->addWidget(box);
    return box;
}

QPushButton* AddButton(QHBoxLayout* row, const char* text) {
    auto* button = new QPushButton(QString::fromLatin1(text));
    button->setAutoDefault(false);
    row->addWidget(button);
    return button;
}

} // namespace

// Takes the clock and the ring's drop count as baselines, so times and drops from before this
// window are left out. Neither the timer nor recording starts here; showEvent starts both.
MonitorWindow::MonitorWindow(MonitorMidiSystem& monitor, const SynthMemory& memory,
                             Prompter& prompter, QWidget* parent)
    : QWidget(parent, Qt::Window), monitor_(monitor), memory_(memory), prompter_(prompter),
      openedAt_(monitor.TimeSource().Milliseconds()), droppedBefore_(monitor.Ring().Dropped()) {
    setWindowTitle(QString::fromLatin1(kTitle));
    SetWindowHelp(this, kHelpContext);
    BuildControls();
    drainTimer_.setInterval(kDrainIntervalMs);
    connect(&drainTimer_, &QTimer::timeout, this, &MonitorWindow::Drain);
    resize(900, 500);
}

void MonitorWindow::keyPressEvent(QKeyEvent* event) {
    // Only Escape without modifiers closes; with Shift, for instance, it goes on to QWidget like
    // other keys.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

MonitorWindow::~MonitorWindow() {
    // Needed when the window is destroyed while still shown: by the time QWidget's destructor
    // hides it, this class's hideEvent can no longer run.
    monitor_.SetRecording(false);
}

void MonitorWindow::BuildControls() {
    auto* filters = new QHBoxLayout;
    pause_ = AddButton(filters, "&Pause");
    pause_->setCheckable(true);
    QPushButton* clear = AddButton(filters, "C&lear");
    // These starting states match the defaults of MonitorFilter, so the model needs no ApplyFilter
    // before the first change.
    in_ = AddCheck(filters, "&In", true);
    out_ = AddCheck(filters, "&Out", true);
    exclusiveOnly_ = AddCheck(filters, "&Sysex only", false);
    hideNotes_ = AddCheck(filters, "Hide &notes", false);
    auto* searchLabel = new QLabel(QStringLiteral("Searc&h:"));
    search_ = new QLineEdit;
    search_->setClearButtonEnabled(true);
    searchLabel->setBuddy(search_);
    filters->addWidget(searchLabel);
    filters->addWidget(search_, 1);

    view_ = new QTableView;
    view_->setAccessibleName(QStringLiteral("Messages"));
    // The view does not take ownership; the model is a member of the window.
    view_->setModel(&model_);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setWordWrap(false);
    view_->verticalHeader()->hide();
    // Fixed heights: no row is measured, whatever the count.
    view_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view_->verticalHeader()->setDefaultSectionSize(view_->fontMetrics().height() + 4);
    view_->horizontalHeader()->setStretchLastSection(true);
    const int digit = view_->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    view_->setColumnWidth(MonitorModel::kTime, digit * 10);
    view_->setColumnWidth(MonitorModel::kDirection, digit * 5);
    view_->setColumnWidth(MonitorModel::kBytes, digit * 62);

    auto* footer = new QHBoxLayout;
    QPushButton* saveExclusive = AddButton(footer, kSaveExclusiveButton);
    QPushButton* saveText = AddButton(footer, kSaveTextButton);
    counts_ = new QLabel;
    counts_->setObjectName(QStringLiteral("counts"));
    footer->addWidget(counts_, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(view_, 1);
    layout->addLayout(footer);

    // The model is told before the counts are drawn, as ShowCounts reads the row count from it.
    connect(pause_, &QPushButton::toggled, this, [this](bool on) {
        model_.SetPaused(on);
        ShowCounts();
    });
    connect(clear, &QPushButton::clicked, this, [this] {
        model_.Clear();
        ShowCounts();
    });
    // Connected only after the boxes have their starting states, so building the window does not
    // run the filter.
    for (QCheckBox* box : {in_, out_, exclusiveOnly_, hideNotes_}) {
        connect(box, &QCheckBox::toggled, this, &MonitorWindow::ApplyFilter);
    }
    connect(search_, &QLineEdit::textChanged, this, &MonitorWindow::ApplyFilter);
    connect(saveExclusive, &QPushButton::clicked, this, &MonitorWindow::AskExclusivePath);
    connect(saveText, &QPushButton::clicked, this, &MonitorWindow::AskTextPath);
    // Must come last: it reads pause_ and writes counts_, which have to exist by then.
    ShowCounts();
}

void MonitorWindow::showEvent(QShowEvent* event) {
    // Whatever a closed window left in the ring is old news.
    MonitoredMessage stale;
    // Emptied before recording is turned on; the other way round, new messages could be thrown
    // away with the old. A message stamped before openedAt_ would also get a huge time, because
    // the subtraction in Drain is unsigned.
    while (monitor_.Ring().Pop(stale)) {
    }
    monitor_.SetRecording(true);
    drainTimer_.start();
    QWidget::showEvent(event);
}

void MonitorWindow::hideEvent(QHideEvent* event) {
    // Recording stops first, so the last Drain takes what is left in the ring into the model;
    // otherwise the next showEvent would discard it.
    monitor_.SetRecording(false);
    drainTimer_.stop();
    Drain();
    QWidget::hideEvent(event);
}

void MonitorWindow::Drain() {
    // Collected first and appended once, so the model and the scroll position are dealt with once
    // per drain, not once per message.
    std::vector<MonitorEntry> arrived;
    MonitoredMessage message;
    while (monitor_.Ring().Pop(message)) {
        const std::span<const std::uint8_t> bytes = message.Bytes();
        // The direction has a column of its own.
        const DecodeContext context{.systemArea = &memory_.systemArea};
        // The bytes are copied because message is reused by the next Pop. The unsigned difference
        // stays right when the millisecond counter wraps: opened at 4294967290 and stamped 10
        // gives 16. The decoded text is made here and kept, so it reflects the system area at this
        // drain, and later changes to that area do not alter it.
        arrived.push_back({message.timeMs - openedAt_, message.direction,
                           std::vector<std::uint8_t>(bytes.begin(), bytes.end()),
                           QString::fromStdString(DecodeMessage(bytes, context))});
    }
    if (!arrived.empty()) {
        const QScrollBar* scroll = view_->verticalScrollBar();
        // Read before Append, which can add rows and move the maximum. A user who has scrolled up
        // to read is left there; a list too short to scroll has both values equal and counts as at
        // the end.
        const bool atEnd = scroll->value() == scroll->maximum();
        model_.Append(std::move(arrived));
        if (atEnd && !pause_->isChecked()) {
            view_->scrollToBottom();
        }
    }
    ShowCounts();
}

std::uint64_t MonitorWindow::Dropped() const {
    // The ring's count runs on across windows, so the baseline is subtracted: 12 now and 5 at
    // construction gives 7.
    return monitor_.Ring().Dropped() - droppedBefore_;
}

void MonitorWindow::ShowCounts() {
    // The first number is the rows that pass the filter, the second all messages the model still
    // holds.
    QString text = QStringLiteral("%1 shown of %2").arg(model_.rowCount()).arg(model_.Kept());
    if (const std::uint64_t dropped = Dropped()) {
        text += QStringLiteral(", %1 dropped (buffer full)").arg(dropped);
    }
    if (pause_->isChecked()) {
        text += QStringLiteral(", paused");
    }
    counts_->setText(text);
}

void MonitorWindow::ApplyFilter() {
    // Built afresh from all the controls on each change, so no control's state can be missed.
    // Spaces around the search text are dropped, and a search of spaces alone becomes an empty
    // text.
    MonitorFilter filter;
    filter.in = in_->isChecked();
    filter.out = out_->isChecked();
    filter.exclusiveOnly = exclusiveOnly_->isChecked();
    filter.hideNotes = hideNotes_->isChecked();
    filter.text = search_->text().trimmed();
    model_.SetFilter(filter);
    ShowCounts();
}

bool MonitorWindow::SaveExclusive(const QString& path) {
    // The spans point into the model's entries and copy nothing, so the model must not change
    // until the write has returned.
    std::vector<std::span<const std::uint8_t>> messages;
    messages.reserve(static_cast<std::size_t>(model_.rowCount()));
    for (int row = 0; row < model_.rowCount(); ++row) {
        messages.emplace_back(model_.Shown(row).bytes);
    }
    return Saved(SaveExclusiveMessages(path.toStdString(), messages), path, kSaveExclusiveText);
}

bool MonitorWindow::SaveText(const QString& path) {
    QString text;
    for (int row = 0; row < model_.rowCount(); ++row) {
        const MonitorEntry& entry = model_.Shown(row);
        text += QStringLiteral("%1\t%2\t%3\n")
                    .arg(entry.timeMs)
                    .arg(DirectionName(entry.direction), entry.decoded);
        // The hex goes below the message's own line, indented by two tabs to stand under the
        // decoded text. A message of 40 bytes takes three such lines: 16, 16 and 8.
        for (const QString& line : FoldedHex(entry.bytes).split(QLatin1Char('\n'))) {
            text += QStringLiteral("\t\t%1\n").arg(line);
        }
    }
    return Saved(SaveTextFile(path.toStdString(), text.toStdString()), path, kSaveTextText);
}

// Passes the result through, so both save methods can report a failure and return in one step.
bool MonitorWindow::Saved(bool ok, const QString& path, const char* caption) {
    if (!ok) {
        prompter_.Show({.text = QStringLiteral("Cannot write %1").arg(path).toStdString(),
                        .caption = caption,
                        .icon = PromptIcon::Exclamation,
                        .owner = this});
    }
    return ok;
}

void MonitorWindow::AskExclusivePath() {
    const QString path = QFileDialog::getSaveFileName(this, QString::fromLatin1(kSaveExclusiveText),
                                                      {}, FormatType(LibraryFileType::Exclusive));
    // The path is empty when the user cancels the dialog; nothing is written then.
    if (!path.isEmpty()) {
        SaveExclusive(path);
    }
}

void MonitorWindow::AskTextPath() {
    const QString path = QFileDialog::getSaveFileName(this, QString::fromLatin1(kSaveTextText), {},
                                                      QStringLiteral("Text files (*.txt)"));
    if (!path.isEmpty()) {
        SaveText(path);
    }
}

} // namespace varnock
