/*
 * Takes a ServerLostNotice in a status bar through one loss of the MIDI server, on a fake MIDI
 * system and scripted prompt answers. The ports are opened first, the loss is then reported from a
 * second thread, and the notice's button is clicked twice: once with an open error queued, once
 * without. The open counters and the prompt list show what each click did.
 */
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>

#include <thread>

#include "core/midi/MidiLink.h"
#include "gui/app/ServerLostNotice.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FakeMidiSystem.h"
#include "tests/support/ScriptedPrompter.h"

using namespace varnock;
using namespace varnock::testsupport;

class ServerLostNoticeTest : public QObject {
    Q_OBJECT

  private slots:
    // The server goes while the program is idle: the status line says so at
    // once; Reconnect while it is still away gives the open box and keeps
    // the word; once it runs again Reconnect opens the devices anew.
    void TheLossIsToldAndReconnectOpensTheDevicesAgain() {
        FakeClock clock(1000);
        FakeMidiSystem system(clock);
        ScriptedPrompter prompter;
        MidiPorts ports;
        MidiLink link(ports, system, clock, prompter);
        QCOMPARE(OpenMidiPorts(link), 0);
        QStatusBar line;
        auto* notice = new ServerLostNotice(link, &line);
        line.addWidget(notice, 1);
        line.show();
        QVERIFY(!notice->isVisible());

        // Joining at once keeps the captured system valid for the thread's whole life. The notice
        // need not be visible yet when join returns, so QTRY_VERIFY runs the event loop until it
        // is.
        std::thread server([&system] { system.LoseServer("the JACK server has shut down"); });
        server.join();
        QTRY_VERIFY(notice->isVisible());
        QCOMPARE(notice->findChild<QLabel*>()->text(),
                 QString("The JACK server has shut down: the instrument cannot be reached."));

        auto* reconnect = notice->findChild<QPushButton*>("reconnect");
        QCOMPARE(reconnect->text(), QString("&Reconnect"));
        // One queued error fails one opening, so the first click is refused and the second goes
        // through. The answer is queued beforehand because the prompt comes up while the click is
        // handled.
        system.inputOpenErrors = {MidiError::kNoDriver};
        prompter.Answer(PromptButton::Cancel);
        QTest::mouseClick(reconnect, Qt::LeftButton);
        QCOMPARE(prompter.Prompts().size(), std::size_t{1});
        QCOMPARE(prompter.Prompts()[0].text,
                 std::string("Cannot open MIDI In device 'Fake In' (6)"));
        QVERIFY(notice->isVisible());
        QVERIFY(!ports.in.open);

        QTest::mouseClick(reconnect, Qt::LeftButton);
        QVERIFY(ports.in.open && ports.out.open);
        // One opening from OpenMidiPorts and one from the second click; the refused attempt does
        // not count.
        QCOMPARE(system.InputOpens(), 2);
        QCOMPARE(system.OutputOpens(), 2);
        QVERIFY(!notice->isVisible());
        QCOMPARE(line.currentMessage(), QString("Reconnected to the instrument."));
        QCOMPARE(prompter.Prompts().size(), std::size_t{1});
    }
};

QTEST_MAIN(ServerLostNoticeTest)
#include "ServerLostNoticeTest.moc"
