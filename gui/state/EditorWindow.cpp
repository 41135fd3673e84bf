/*
 * Gives the editors their shared behaviour: the help number, the owned snapshot, the deferred
 * refresh and the notice for an unread area. A refresh is posted as an event and reaches the
 * derived class's RefreshAll through event(). The notice's button goes the other way, posting a
 * command to the frame.
 */
#include "gui/state/EditorWindow.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "gui/state/CommandIds.h"
#include "gui/state/FrameCommand.h"
#include "gui/state/ProgramState.h"
#include "gui/widgets/TabOrder.h"

namespace varnock {

namespace {

constexpr const char* kUnreadText = "Not read from the instrument";
constexpr const char* kRefreshText = "&Refresh";

} // namespace

void PostEditorRefresh(QObject* editor) {
    // The event must come from the heap, since the queue deletes it after delivery.
    QCoreApplication::postEvent(editor, new QEvent(kEditorRefresh));
}

EditorWindow::EditorWindow(QWidget* frame, ProgramState& state, std::uint32_t helpNumber)
    : QWidget(frame) {
    state.helpContext = helpNumber;
}

EditorWindow::~EditorWindow() = default;

void EditorWindow::SetSnapshot(std::unique_ptr<Snapshot> made) {
    snapshot_ = std::move(made);
}

// Over the window's top right corner: what it covers shows bytes not read anyway.
void EditorWindow::ShowUnread(bool unread) {
    // The notice is built the first time it is needed; later calls only place it and show or hide
    // it.
    if (unreadNotice_ == nullptr) {
        if (!unread) {
            return;
        }
        unreadNotice_ = new QWidget(this);
        unreadNotice_->setObjectName(QStringLiteral("unreadNotice"));
        unreadNotice_->setAutoFillBackground(true);
        auto* row = new QHBoxLayout(unreadNotice_);
        row->setContentsMargins(4, 2, 4, 2);
        row->addWidget(new QLabel(QString::fromLatin1(kUnreadText), unreadNotice_));
        auto* refresh = new QPushButton(QString::fromLatin1(kRefreshText), unreadNotice_);
        connect(refresh, &QPushButton::clicked, this,
                [this] { PostFrameCommand(this, CommandId::kRefresh); });
        row->addWidget(refresh);
    }
    // Sized before it is moved, because its width sets the position: 180 wide in a window of 600,
    // it starts at x = 420.
    unreadNotice_->adjustSize();
    unreadNotice_->move(width() - unreadNotice_->width(), 0);
    unreadNotice_->raise();
    unreadNotice_->setVisible(unread);
}

// A window grown larger keeps the notice in its top right corner.
void EditorWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (unreadNotice_) {
        unreadNotice_->move(width() - unreadNotice_->width(), 0);
    }
}

bool EditorWindow::event(QEvent* event) {
    // Qt polishes a widget before it is first shown, when the derived constructor has already made
    // its controls.
    if (event->type() == QEvent::Polish) {
        ChainTabStopsInReadingOrder(this);
    }
    if (event->type() != kEditorRefresh) {
        return QWidget::event(event);
    }
    RefreshAll();
    return true;
}

} // namespace varnock
