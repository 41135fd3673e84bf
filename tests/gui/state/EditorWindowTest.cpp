/*
 * Checks that a refresh posted to an editor waits for the event loop, that an editor's snapshot is
 * destroyed with it, and that dialog units grow with the font. A stub editor counts its refreshes,
 * and a stub snapshot raises the test's flag from its destructor.
 */
#include <QCoreApplication>
#include <QTest>

#include "gui/state/EditorWindow.h"
#include "gui/state/ProgramState.h"
#include "gui/widgets/DialogUnits.h"

using namespace varnock;

namespace {

struct CountingSnapshot : Snapshot {
    explicit CountingSnapshot(bool& destroyedFlag) : destroyed(destroyedFlag) {}
    ~CountingSnapshot() override { destroyed = true; }
    void Exchange() override {}
    // Must outlive the snapshot, whose destructor writes through it. The tests declare the flag
    // before the frame and the editor for that reason.
    bool& destroyed;
};

struct CountingEditor : EditorWindow {
    CountingEditor(QWidget* frame, ProgramState& state, bool& snapshotDestroyed)
        : EditorWindow(frame, state, 544) {
        SetSnapshot(std::make_unique<CountingSnapshot>(snapshotDestroyed));
    }
    void RefreshAll() override { ++refreshes; }
    int refreshes = 0;
};

} // namespace

class EditorWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void PostedRefreshRunsRefreshAllOnceWhenTheLoopIsReached() {
        ProgramState state;
        bool snapshotDestroyed = false;
        QWidget frame;
        auto* editor = new CountingEditor(&frame, state, snapshotDestroyed);
        QCOMPARE(state.helpContext, 544u);

        PostEditorRefresh(editor);
        QCOMPARE(editor->refreshes, 0);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(editor->refreshes, 1);

        // sendEvent delivers at once, so the count can be compared directly: an event of another
        // type must leave it at 1.
        QEvent other(QEvent::User);
        QCoreApplication::sendEvent(editor, &other);
        QCOMPARE(editor->refreshes, 1);
    }

    void SnapshotGoesWithTheEditor() {
        ProgramState state;
        bool snapshotDestroyed = false;
        auto* editor = new CountingEditor(nullptr, state, snapshotDestroyed);
        QVERIFY(editor->GetSnapshot() != nullptr);
        delete editor;
        QVERIFY(snapshotDestroyed);
    }

    void DialogUnitsScaleWithTheFont() {
        QFont small("DejaVu Sans");
        small.setPixelSize(10);
        QFont large = small;
        large.setPixelSize(20);
        const DialogUnits a(small);
        const DialogUnits b(large);
        QVERIFY(a.BaseX() > 0 && a.BaseY() > 0);
        // Four horizontal units make one base width and eight vertical units one base height.
        QCOMPARE(a.X(4), a.BaseX());
        QCOMPARE(a.Y(8), a.BaseY());
        // Doubling the pixel size need not double the width exactly, so growth beyond one and a
        // half times is enough: 600 would have to become more than 900.
        QVERIFY(b.X(100) > a.X(100) * 3 / 2);
        QCOMPARE(a.Rect(6, 14, 70, 12), QRect(a.X(6), a.Y(14), a.X(70), a.Y(12)));
    }
};

QTEST_MAIN(EditorWindowTest)
#include "EditorWindowTest.moc"
