/*
 * Shows single topics cut out of one HTML help file, with links, an index and a way back. Every
 * request goes through ShowTopic, which loads the file if needed, extracts the topic, records it
 * in the history and brings the window to the front. The free functions at the end choose the
 * topic number and do nothing when the state has no help window.
 */
#include "gui/state/HelpWindow.h"

#include <QFile>
#include <QHBoxLayout>
#include <QPushButton>
#include <QShortcut>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "gui/state/ProgramState.h"

namespace varnock {

namespace {

constexpr const char* kWindowHelpProperty = "varnockHelpContext";

constexpr const char* kTopicPrefix = "topic-";
constexpr const char* kTopicAnchor = "<a name=\"topic-";
constexpr int kWidthEm = 38;
constexpr int kHeightEm = 30;

QString ContextTopic(std::uint32_t context) {
    return QString::number(context);
}

} // namespace

HelpWindow::HelpWindow() : browser_(new QTextBrowser(this)) {
    setWindowTitle(kCaption);
    auto* contents = new QPushButton(tr("&Contents"), this);
    auto* back = new QPushButton(tr("&Back"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(contents);
    buttons->addWidget(back);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(browser_);
    // Keeps the browser from navigating by itself; clicks reach Follow instead.
    browser_->setOpenLinks(false);
    browser_->setAccessibleName(QStringLiteral("Help topic"));
    new QShortcut(QKeySequence(Qt::Key_Escape), this, this, &QWidget::close);
    connect(browser_, &QTextBrowser::anchorClicked, this, &HelpWindow::Follow);
    connect(contents, &QPushButton::clicked, this, [this] { ShowIndex(loadedPath_); });
    connect(back, &QPushButton::clicked, this, &HelpWindow::Back);
    const int em = fontMetrics().averageCharWidth() * 2;
    resize(kWidthEm * em, kHeightEm * fontMetrics().height());
}

void HelpWindow::ShowContext(const QString& filePath, std::uint32_t context) {
    ShowTopic(filePath, ContextTopic(context));
}

void HelpWindow::ShowIndex(const QString& filePath) {
    ShowTopic(filePath, kIndexTopic);
}

QString HelpWindow::CurrentText() const {
    return browser_->toPlainText();
}

void HelpWindow::ShowTopic(const QString& filePath, const QString& topic) {
    if (!Load(filePath)) {
        current_.clear();
        browser_->setPlainText(QString::fromLatin1(kMissingText).arg(filePath));
    } else {
        QString html = TopicHtml(topic);
        // An unknown topic falls back to the index, and the index is what the history then
        // records.
        current_ = html.isEmpty() ? QString::fromLatin1(kIndexTopic) : topic;
        if (html.isEmpty()) {
            html = TopicHtml(kIndexTopic);
        }
        // Showing the same topic again adds no entry, so Back never seems to stand still.
        if (history_.isEmpty() || history_.last() != current_) {
            history_.append(current_);
        }
        browser_->setHtml(html);
    }
    show();
    raise();
    activateWindow();
}

void HelpWindow::Follow(const QUrl& link) {
    const QString prefix = QString::fromLatin1(kTopicPrefix);
    // Only links within the document, such as "#topic-1040", are followed; others are ignored.
    if (link.path().isEmpty() && link.fragment().startsWith(prefix)) {
        ShowTopic(loadedPath_, link.fragment().mid(prefix.size()));
    }
}

void HelpWindow::Back() {
    if (history_.size() < 2) {
        return;
    }
    // Both the current topic and the one before it come off, because ShowTopic appends the latter
    // again: from A, B, C the list shrinks to A and ends as A, B.
    history_.removeLast();
    const QString previous = history_.takeLast();
    ShowTopic(loadedPath_, previous);
}

bool HelpWindow::Load(const QString& filePath) {
    // A file already loaded is not read again, so changes on disk do not show until another path
    // is loaded.
    if (filePath == loadedPath_ && !document_.isEmpty()) {
        return true;
    }
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    document_ = QString::fromUtf8(file.readAll());
    loadedPath_ = filePath;
    // The old entries name topics of the previous file.
    history_.clear();
    return true;
}

// A topic runs from its anchor to the next topic's anchor, or to the body's end.
QString HelpWindow::TopicHtml(const QString& topic) const {
    const QString marker = QString::fromLatin1(kTopicAnchor);
    // The closing quote makes the match exact; without it, topic 10 would also match "topic-1040".
    const qsizetype start = document_.indexOf(marker + topic + '"');
    if (start < 0) {
        return {};
    }
    // The search starts past this topic's own marker, which it would otherwise find again and
    // yield an empty topic.
    qsizetype end = document_.indexOf(marker, start + marker.size());
    if (end < 0) {
        end = document_.indexOf(QStringLiteral("</body>"), start);
    }
    const qsizetype bodyStart = document_.indexOf(QStringLiteral("<body"));
    // Everything before the body is kept, so styles defined in the head apply to the single topic
    // as well.
    const QString head = bodyStart > 0 ? document_.left(bodyStart) : QString();
    return head + QStringLiteral("<body>") + document_.mid(start, end - start) +
           QStringLiteral("</body></html>");
}

void OpenHelp(const ProgramState& state) {
    if (state.help) {
        state.help->ShowContext(QString::fromStdString(state.helpFilePath), state.helpContext);
    }
}

void SetWindowHelp(QWidget* window, std::uint32_t context) {
    window->setProperty(kWindowHelpProperty, context);
}

void OpenHelpOver(const ProgramState& state, const QWidget* window) {
    // The number is looked up on the top-level window, so SetWindowHelp has to be given that
    // window and not a child. Without a number of its own, the shared helpContext decides.
    const QVariant own = window ? window->window()->property(kWindowHelpProperty) : QVariant();
    if (!state.help) {
        return;
    }
    state.help->ShowContext(QString::fromStdString(state.helpFilePath),
                            own.isValid() ? own.toUInt() : state.helpContext);
}

void OpenHelpIndex(const ProgramState& state) {
    if (state.help) {
        state.help->ShowIndex(QString::fromStdString(state.helpFilePath));
    }
}

} // namespace varnock
