#include "gui/state/EditorWindow.h"

#include <QCoreApplication>

#include "gui/state/ProgramState.h"
#include "gui/widgets/TabOrder.h"

namespace varnock {

void PostEditorRefresh(QObject* editor) {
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

bool EditorWindow::event(QEvent* event) {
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
