/*
 * Runs a real message box and checks the texts it displays and the button it reports. Each check
 * goes through ShowAndCancel, which queues a callback and then blocks in Show; the callback runs
 * inside the box's modal loop, copies the texts out and clicks Cancel, which lets Show return.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include "core/midi/MidiLink.h"
#include "gui/app/MessageBoxPrompter.h"

using namespace varnock;

class MessageBoxPrompterTest : public QObject {
    Q_OBJECT

    // What the box shows, read from inside its modal loop; Cancel ends it.
    struct Shown {
        QString text;
        QString informative;
        // Starts as Ok so that the Cancel expected later can only have come from Show.
        PromptButton answer = PromptButton::Ok;
    };
    static Shown ShowAndCancel(const Prompt& prompt) {
        Shown shown;
        // Must be queued before Show, which blocks until the box closes. Capturing shown by
        // reference works because this function is still waiting in Show when the callback runs.
        QTimer::singleShot(0, [&shown] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box != nullptr);
            shown.text = box->text();
            shown.informative = box->informativeText();
            box->button(QMessageBox::Cancel)->click();
        });
        MessageBoxPrompter prompter;
        shown.answer = prompter.Show(prompt);
        return shown;
    }

  private slots:
    // The system's reason goes under the box's own text, which stays as it is.
    void TheDetailIsShownUnderTheText() {
        Prompt prompt{"Cannot open MIDI In device '14:0 Midi Through Port-0' (4)", kProgramCaption,
                      PromptIcon::Exclamation, PromptButtons::RetryCancel, PromptButton::Retry};
        prompt.detail = "Device or resource busy";
        Shown shown = ShowAndCancel(prompt);
        QCOMPARE(shown.text, QString("Cannot open MIDI In device '14:0 Midi Through Port-0' (4)"));
        QCOMPARE(shown.informative, QString("Device or resource busy"));
        QCOMPARE(shown.answer, PromptButton::Cancel);

        // The same prompt without a detail must leave the informative text empty.
        prompt.detail.clear();
        shown = ShowAndCancel(prompt);
        QCOMPARE(shown.informative, QString());
    }
};

QTEST_MAIN(MessageBoxPrompterTest)
#include "MessageBoxPrompterTest.moc"
