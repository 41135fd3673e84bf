#include "tests/support/gui/UnreadNotice.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "gui/state/CommandIds.h"
#include "gui/state/FrameCommand.h"

namespace varnock::testsupport {
namespace {

// The commands posted to a frame.
class CommandCatcher : public QObject {
  public:
    std::vector<int> commands;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == FrameCommandEvent::kType) {
            commands.push_back(static_cast<FrameCommandEvent*>(event)->command);
            return true;
        }
        return false;
    }
};

} // namespace

void CheckUnreadNotice(QWidget& editor, QWidget& frame) {
    auto* notice = editor.findChild<QWidget*>("unreadNotice");
    QVERIFY(notice);
    QVERIFY(notice->isVisibleTo(&editor));
    auto* label = notice->findChild<QLabel*>();
    QVERIFY(label);
    QCOMPARE(label->text(), QString("Not read from the instrument"));
    auto* refresh = notice->findChild<QPushButton*>();
    QVERIFY(refresh);
    QCOMPARE(refresh->text(), QString("&Refresh"));
    CommandCatcher catcher;
    frame.installEventFilter(&catcher);
    refresh->click();
    QCoreApplication::sendPostedEvents(&frame);
    frame.removeEventFilter(&catcher);
    QCOMPARE(catcher.commands, std::vector<int>{CommandId::kRefresh});
}

} // namespace varnock::testsupport
