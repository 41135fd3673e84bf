/*
 * Drives the help window against the real help file: by context number, from the contents page,
 * through links and Back, and with a file that cannot be read. Each test builds its own window,
 * loads a page through ShowContext or ShowIndex, then compares the topic name and the plain text
 * that the window reports.
 */
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <QUrl>

#include "gui/state/HelpWindow.h"

using namespace varnock;

namespace {
// The macro has to expand to a string literal, because QStringLiteral builds its data at compile
// time.
const QString kHelpFile = QStringLiteral(VARNOCK_HELP_FILE);
}

// The help document as installed next to the program, in the help window.
class HelpWindowTest : public QObject {
    Q_OBJECT

  private slots:
    // Qt Test calls this before the test of the same name and runs that test once per row. The
    // column types must match the QFETCH types there, which is why the contexts are held as uint.
    void EveryContextTheProgramUsesHasItsOwnTopic_data() {
        QTest::addColumn<uint>("context");
        QTest::addColumn<QString>("title");
        const std::pair<uint, const char*> topics[] = {{512, "System window"},
                                                       {528, "Tone edit window"},
                                                       {544, "Timbre window"},
                                                       {576, "Patch window"},
                                                       {272, "Setup"},
                                                       {768, "Select Tone"},
                                                       {784, "Select PCM Wave"},
                                                       {800, "Save Tone To Synth"},
                                                       {816, "Select Timbre"},
                                                       {832, "Save Timbre To Synth"},
                                                       {848, "Save Patch To Synth"},
                                                       {864, "Select Patch"},
                                                       {1040, "Open Library"},
                                                       {1056, "Save Library"}};
        for (const auto& [context, title] : topics) {
            QTest::newRow(title) << context << QString(title);
        }
    }
    void EveryContextTheProgramUsesHasItsOwnTopic() {
        QFETCH(uint, context);
        QFETCH(QString, title);
        HelpWindow help;
        help.ShowContext(kHelpFile, context);
        QCOMPARE(help.CurrentTopic(), QString::number(context));
        // Blank lines are dropped so that the first entry is the topic's heading, whatever spacing
        // precedes it.
        const QStringList lines = help.CurrentText().split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.first(), title);
        // A topic is its own page: it holds no other topic's heading, and has real text.
        QVERIFY(!help.CurrentText().contains("Varnock Help: Contents"));
        QVERIFY(help.CurrentText().size() > 250);
    }

    void LinksLeadToTopicsAndBackReturns() {
        HelpWindow help;
        help.ShowIndex(kHelpFile);
        QCOMPARE(help.CurrentTopic(), QString("index"));
        QVERIFY(help.CurrentText().contains("Select PCM Wave"));
        auto* browser = help.findChild<QTextBrowser*>();
        // Emitting the signal stands in for a click on a link, so the test needs no text layout or
        // mouse position.
        emit browser->anchorClicked(QUrl("#topic-544"));
        QCOMPARE(help.CurrentTopic(), QString("544"));
        emit browser->anchorClicked(QUrl("#topic-832"));
        QCOMPARE(help.CurrentTopic(), QString("832"));
        // The button is found by its place among the window's child buttons, so adding or
        // reordering buttons there can break this index. After 544 and then 832, one step back
        // must give 544.
        QTest::mouseClick(help.findChildren<QPushButton*>().at(1), Qt::LeftButton); // &Back
        QCOMPARE(help.CurrentTopic(), QString("544"));
    }

    void EscapeClosesIt() {
        HelpWindow help;
        help.ShowIndex(kHelpFile);
        help.show();
        help.activateWindow();
        // Activation is asynchronous on many platforms, so the key is sent only once the window is
        // active; a timeout fails the test here.
        QVERIFY(QTest::qWaitForWindowActive(&help));
        // The key goes to the browser, not the window, so Escape has to work from inside the text
        // as well.
        QTest::keyClick(help.findChild<QTextBrowser*>(), Qt::Key_Escape);
        QVERIFY(!help.isVisible());
    }

    // The computer-key piano has no help context of its own: the contents lead to it.
    void TheContentsLeadToTheComputerKeyPiano() {
        HelpWindow help;
        help.ShowIndex(kHelpFile);
        emit help.findChild<QTextBrowser*>()->anchorClicked(QUrl("#topic-keyboard"));
        QCOMPARE(help.CurrentTopic(), QString("keyboard"));
        const QString text = help.CurrentText();
        QCOMPARE(text.split('\n', Qt::SkipEmptyParts).first(), QString("The keyboard strip"));
        // Passing the key as the message makes a failure name the text that the topic lacks.
        for (const char* key : {"Q W E R T Y U I O P [ ]", "F5", "F6", "Alt+F7", "Esc"}) {
            QVERIFY2(text.contains(key), key);
        }
    }

    void ContextWithoutTopicShowsTheContents() {
        HelpWindow help;
        // Context 0 is not among the topics listed above and must fall back to the contents page.
        help.ShowContext(kHelpFile, 0);
        QCOMPARE(help.CurrentTopic(), QString("index"));
    }

    void MissingFileIsSaidInTheWindow() {
        HelpWindow help;
        help.ShowContext("/nonexistent/QUILLAN.HLP", 512);
        // The test never calls show(), so ShowContext must open the window itself, even when the
        // file cannot be read.
        QVERIFY(help.isVisible());
        QCOMPARE(help.CurrentText(),
                 QString("The help file /nonexistent/QUILLAN.HLP cannot be read."));
    }
};

QTEST_MAIN(HelpWindowTest)
#include "HelpWindowTest.moc"
