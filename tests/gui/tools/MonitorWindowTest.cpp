/*
 * Tests the MIDI monitor's window and its row model, mostly without a real device or the rest of
 * the program. In the fixture a fake device and a fake clock sit behind the monitor, so whatever a
 * test delivers or sends is recorded in the ring, and Drain then moves it on to the model. The
 * ring fills only while the window is shown, so the fixture shows it before any traffic. The
 * filter table and the row cap are tested on a bare model with made-up entries. The last test runs
 * the main frame and opens the window by its command.
 */
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include "core/library/FileByteSource.h"
#include "core/library/LibraryList.h"
#include "core/library/LibraryState.h"
#include "core/library/ReadLibraryFile.h"
#include "core/midi/MidiLink.h"
#include "core/midi/RequestData.h"
#include "core/monitor/FileMessages.h"
#include "core/monitor/MessageRing.h"
#include "core/monitor/MonitorMidiSystem.h"
#include "core/synth/MemoryMap.h"
#include "gui/app/MainFrame.h"
#include "gui/app/Session.h"
#include "gui/state/CommandIds.h"
#include "gui/tools/MonitorWindow.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FakeMidiSystem.h"
#include "tests/support/LibraryTestSupport.h"
#include "tests/support/ScriptedPrompter.h"
#include "tests/support/gui/ShellRig.h"

// Lets the test table hold a MonitorFilter in a QVariant, which addColumn and QFETCH need. The
// macro has to stand at global scope, hence the qualified name.
Q_DECLARE_METATYPE(varnock::MonitorFilter)

using namespace varnock;
using namespace varnock::testsupport;

namespace {

// Not zero, so that a row showing the raw clock instead of the time since the start would be
// noticed: a message at 520 must read 20.
constexpr std::uint32_t kOpenedAt = 500;

// The window over a fake device: the test says what passes and when.
struct MonitorFixture {
    explicit MonitorFixture(std::size_t ringSize = MessageRing::kDefaultCapacity) : ring(ringSize) {
        OpenMidiPorts(link);
        window.show();
    }

    // The members stand in order of dependence, as each one built from others takes those declared
    // above it. Moving one up would hand out references to objects not yet constructed.
    FakeClock clock{kOpenedAt};
    FakeMidiSystem midi{clock};
    MessageRing ring;
    MonitorMidiSystem monitor{midi, clock, ring};
    ScriptedPrompter prompter;
    MidiPorts ports;
    MidiLink link{ports, monitor, clock, prompter};
    SynthMemory memory;
    MonitorWindow window{monitor, memory, prompter};
};

// Reads the cells as a view would, through the display role, so rows held back by the filter do
// not appear.
QStringList Column(const MonitorWindow& window, int column) {
    QStringList texts;
    const MonitorModel& model = window.Model();
    for (int row = 0; row < model.rowCount(); ++row) {
        texts << model.data(model.index(row, column), Qt::DisplayRole).toString();
    }
    return texts;
}

// The text must match exactly, ampersand included, as in "&Pause". Returns null when nothing
// matches, so a label changed in the window has to be changed in these tests too.
template <typename T> T* Control(const MonitorWindow& window, const QString& text) {
    for (T* control : window.findChildren<T*>()) {
        if (control->text() == text) {
            return control;
        }
    }
    return nullptr;
}

Bytes Note(std::uint8_t status, std::uint8_t key) {
    return {status, key, 100};
}

// The decoded text is given rather than worked out from the bytes, so a test can use it as a short
// name for the row.
MonitorEntry Entry(MessageDirection direction, Bytes bytes, const char* decoded) {
    return {0, direction, std::move(bytes), QString::fromLatin1(decoded)};
}

QString Counts(const MonitorWindow& window) {
    return window.findChild<QLabel*>("counts")->text();
}

QStringList Decoded(const MonitorModel& model) {
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row) {
        texts << model.Shown(row).decoded;
    }
    return texts;
}

} // namespace

class MonitorWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void EveryMessageInAndOutIsShownWithTimeAndMeaning() {
        MonitorFixture f;
        f.clock.Advance(20);
        f.midi.Deliver(Note(0x90, 60));
        f.clock.Advance(5);
        SendByte(f.link, kSystemAreaStart, 64);
        const Bytes tone = DataSet(ToneMemoryAddress(0), Bytes(kToneRecordSize, 0x41));
        f.midi.Deliver(tone);
        f.window.Drain();

        // The clock starts at 500 and moves by 20 and then 5, so the messages pass at 520, 525 and
        // 525. The send and the second delivery share a time because the clock does not move
        // between them.
        QCOMPARE(Column(f.window, MonitorModel::kTime), QStringList({"20", "25", "25"}));
        QCOMPARE(Column(f.window, MonitorModel::kDirection), QStringList({"In", "Out", "In"}));
        const QStringList decoded = Column(f.window, MonitorModel::kDecoded);
        QCOMPARE(decoded[0], QString("Note on C4 velocity 100 channel 1"));
        QCOMPARE(decoded[1],
                 QString("DT1 device 17: System: Master tune = 440 Hz, step 64, checksum OK"));
        // A long message is cut short in the cell, which ends with its length. The last 41
        // expected below is the first of the data bytes, all filled with 0x41, right after the
        // address 08 00 00.
        const QString bytes = Column(f.window, MonitorModel::kBytes)[2];
        QVERIFY2(bytes.startsWith("F0 41 10 16 12 08 00 00 41") && bytes.endsWith("bytes)"),
                 qPrintable(bytes));
        const QModelIndex folded = f.window.Model().index(2, MonitorModel::kBytes);
        // The tooltip holds the whole message at 16 bytes a line, with line breaks only between
        // lines: 16 bytes give no break, 17 give one.
        QCOMPARE(f.window.Model().data(folded, Qt::ToolTipRole).toString().count('\n'),
                 qsizetype(tone.size() - 1) / 16);
    }

    // The model's filter on a fixed set of messages.
    void FilterCases_data() {
        // Qt Test pairs this function with FilterCases by its name and runs that test once for
        // each row added here.
        QTest::addColumn<MonitorFilter>("filter");
        QTest::addColumn<QStringList>("shown");
        // A default filter lets everything through, so each case below differs from it in one
        // field.
        MonitorFilter all;
        QTest::newRow("everything") << all << QStringList({"note", "dt1", "clock", "rq1"});
        MonitorFilter in = all;
        in.out = false;
        QTest::newRow("in only") << in << QStringList({"note", "clock"});
        MonitorFilter out = all;
        out.in = false;
        QTest::newRow("out only") << out << QStringList({"dt1", "rq1"});
        MonitorFilter exclusive = all;
        exclusive.exclusiveOnly = true;
        QTest::newRow("sysex only") << exclusive << QStringList({"dt1", "rq1"});
        MonitorFilter notes = all;
        notes.hideNotes = true;
        QTest::newRow("hide notes") << notes << QStringList({"dt1", "clock", "rq1"});
        MonitorFilter text = all;
        text.text = "DT";
        QTest::newRow("text in the line, any case") << text << QStringList({"dt1"});
        MonitorFilter hex = all;
        // Both exclusive messages begin F0 41 10, while the bytes of the note and the clock do not
        // contain this pair.
        hex.text = "41 10";
        QTest::newRow("text in the bytes") << hex << QStringList({"dt1", "rq1"});
    }
    void FilterCases() {
        QFETCH(MonitorFilter, filter);
        QFETCH(QStringList, shown);
        MonitorModel model;
        std::vector<MonitorEntry> entries;
        // Status 0x80 is a note off, so the case that hides notes covers these as well as note on.
        entries.push_back(Entry(MessageDirection::In, Note(0x80, 60), "note"));
        entries.push_back(Entry(MessageDirection::Out, DataSet(0x100000, {1}), "dt1"));
        entries.push_back(Entry(MessageDirection::In, {0xF8}, "clock"));
        entries.push_back(
            Entry(MessageDirection::Out, {0xF0, 0x41, 0x10, 0x16, 0x11, 0xF7}, "rq1"));
        // Appended before the filter is set, so that SetFilter has to sort rows already held. A
        // copy goes in, because the same entries are appended again below.
        model.Append(entries);
        model.SetFilter(filter);
        QCOMPARE(Decoded(model), shown);
        // New messages meet the same filter.
        model.Append(std::move(entries));
        // Each passing message now appears twice, in order of arrival.
        QCOMPARE(Decoded(model), shown + shown);
    }

    // Each control is put back before the next is tried, so every result comes from one setting
    // alone.
    void TheWindowsControlsSetTheFilter() {
        MonitorFixture f;
        f.midi.Deliver(Note(0x90, 60));
        SendByte(f.link, kSystemAreaStart, 64);
        f.window.Drain();
        Control<QCheckBox>(f.window, "&Sysex only")->setChecked(true);
        QCOMPARE(Column(f.window, MonitorModel::kDirection), QStringList({"Out"}));
        Control<QCheckBox>(f.window, "&Sysex only")->setChecked(false);
        Control<QCheckBox>(f.window, "&Out")->setChecked(false);
        QCOMPARE(Column(f.window, MonitorModel::kDirection), QStringList({"In"}));
        Control<QCheckBox>(f.window, "&Out")->setChecked(true);
        Control<QCheckBox>(f.window, "Hide &notes")->setChecked(true);
        QCOMPARE(Column(f.window, MonitorModel::kDirection), QStringList({"Out"}));
        Control<QCheckBox>(f.window, "Hide &notes")->setChecked(false);
        // The line reads "Master tune", so this also shows that the field ignores case.
        f.window.findChild<QLineEdit*>()->setText("master tune");
        QCOMPARE(Column(f.window, MonitorModel::kDirection), QStringList({"Out"}));
    }

    void PauseHoldsTheRowsAndResumeShowsWhatCameMeanwhile() {
        MonitorFixture f;
        f.midi.Deliver(Note(0x90, 60));
        f.window.Drain();
        QPushButton* pause = Control<QPushButton>(f.window, "&Pause");
        pause->click();
        f.midi.Deliver(Note(0x80, 60));
        // Draining while paused must not add a row.
        f.window.Drain();
        QCOMPARE(f.window.Model().rowCount(), 1);
        QVERIFY(Counts(f.window).contains("paused"));
        pause->click();
        // No Drain comes before this check: the click on its own must bring out the message held
        // back.
        QCOMPARE(f.window.Model().rowCount(), 2);
    }

    void ClearEmptiesTheWindowAndLaterMessagesStillArrive() {
        MonitorFixture f;
        f.midi.Deliver(Note(0x90, 60));
        f.window.Drain();
        Control<QPushButton>(f.window, "C&lear")->click();
        QCOMPARE(f.window.Model().rowCount(), 0);
        // No rows shown could also mean that a filter hides them, so the number kept is checked as
        // well.
        QCOMPARE(f.window.Model().Kept(), std::size_t{0});
        f.midi.Deliver(Note(0x80, 60));
        f.window.Drain();
        QCOMPARE(Column(f.window, MonitorModel::kDirection), QStringList({"In"}));
    }

    void TheCapDropsTheOldestRows() {
        MonitorModel model(3);
        std::vector<MonitorEntry> entries;
        for (const char* name : {"a", "b", "c", "d", "e"}) {
            entries.push_back(Entry(MessageDirection::In, {0xF8}, name));
        }
        model.Append(std::move(entries));
        // Five entries against a cap of 3 leave the last three.
        QCOMPARE(Decoded(model), QStringList({"c", "d", "e"}));
        model.SetPaused(true);
        model.Append({Entry(MessageDirection::In, {0xF8}, "f")});
        // The cap still works while paused. The unseen f pushes out c, so two rows remain until
        // the pause ends and f appears.
        QCOMPARE(Decoded(model), QStringList({"d", "e"}));
        model.SetPaused(false);
        QCOMPARE(Decoded(model), QStringList({"d", "e", "f"}));
    }

    void AFullRingShowsWhatItDropped() {
        MonitorFixture f(8);
        for (int n = 0; n < 20; ++n) {
            // The status goes in the lowest byte and the program number in the next, so n = 5
            // gives 0x5C0.
            SendShort(f.link, 0xC0 | static_cast<std::uint32_t>(n) << 8);
        }
        f.window.Drain();
        QCOMPARE(f.window.Model().rowCount(), 8);
        // Nothing is drained inside the loop, so 8 of the 20 messages fit and the other 12 are
        // counted as dropped.
        QCOMPARE(f.window.Dropped(), std::uint64_t{12});
        QCOMPARE(Counts(f.window), QString("8 shown of 8, 12 dropped (buffer full)"));
    }

    void TheRingFillsOnlyWhileTheWindowIsShown() {
        MonitorFixture f;
        f.window.hide();
        SendShort(f.link, 0xC0);
        // A message sent while the window is hidden is not recorded at all, so it must not count
        // as dropped either.
        QCOMPARE(f.ring.Dropped(), std::uint64_t{0});
        MonitoredMessage message;
        QVERIFY(!f.ring.Pop(message));
        f.window.show();
        SendShort(f.link, 0xC1);
        f.window.Drain();
        // The single row is the message sent after the window was shown again; the earlier one
        // does not turn up late.
        QCOMPARE(f.window.Model().rowCount(), 1);
    }

    void SaveAsSyxWritesTheExclusiveMessagesShownAsALibraryFile() {
        MonitorFixture f;
        const Bytes first = DataSet(ToneMemoryAddress(0), Bytes(kToneRecordSize, 0x41));
        f.midi.Deliver(first);
        f.midi.Deliver(Note(0x90, 60));
        SendByte(f.link, kSystemAreaStart, 64);
        SendByte(f.link, kSystemAreaStart + 1, 8);
        f.window.Drain();
        // Hides the tone that came in, so the file must follow the filter. The note would be left
        // out in any case, not being exclusive.
        Control<QCheckBox>(f.window, "&In")->setChecked(false);
        QTemporaryDir dir;
        const QString path = dir.filePath("monitor.syx");
        QVERIFY(f.window.SaveExclusive(path));

        // The file is read back in two ways: as plain messages, compared byte for byte with what
        // the device was sent, and then as a library, to show that the program can load it.
        FileByteSource source(path.toStdString());
        std::vector<Bytes> read;
        QCOMPARE(ReadFileMessages(source,
                                  [&](std::span<const std::uint8_t> message) {
                                      read.emplace_back(message.begin(), message.end());
                                  }),
                 FileStatus::Read);
        QCOMPARE(read, (std::vector<Bytes>{f.midi.LongSent()[0], f.midi.LongSent()[1]}));
        LibraryList library;
        LibraryState state;
        QCOMPARE(ReadLibraryFile(library, state, nullptr, path.toStdString()), FileStatus::Read);
        QCOMPARE(library.size(), std::size_t{2});
        // The two sends go to neighbouring addresses and must stay two entries, not be joined into
        // one.
        QCOMPARE(library[1].address, SynthAddress{kSystemAreaStart + 1});

        // The directory does not exist, so the file cannot be created and the save must return
        // false.
        QVERIFY(!f.window.SaveExclusive(dir.filePath("missing/monitor.syx")));
        // One prompt in total also shows that the successful save above raised none.
        QCOMPARE(f.prompter.Prompts().size(), std::size_t{1});
        QCOMPARE(f.prompter.Prompts()[0].caption, std::string("Save as .syx"));
    }

    void SaveAsTextWritesTheLinesShown() {
        MonitorFixture f;
        f.clock.Advance(7);
        SendByte(f.link, kSystemAreaStart, 64);
        f.midi.Deliver(Note(0x90, 60));
        f.window.Drain();
        // The note must be missing from the text file, as saving follows the rows shown.
        Control<QCheckBox>(f.window, "Hide &notes")->setChecked(true);
        QTemporaryDir dir;
        const QString path = dir.filePath("monitor.txt");
        QVERIFY(f.window.SaveText(path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Each message takes two lines, the second indented by two tabs and holding the bytes. The
        // 30 before F7 is the checksum: address 10 00 00 and data 40 add up to 50 hex, and 80 less
        // 50 is 30.
        QCOMPARE(
            QString::fromUtf8(file.readAll()),
            QString("7\tOut\tDT1 device 17: System: Master tune = 440 Hz, step 64, checksum OK\n"
                    "\t\tF0 41 10 16 12 10 00 00 40 30 F7\n"));
    }

    void ASliderMoveInTheProgramShowsItsDataSet() {
        ShellRig rig;
        QVERIFY(rig.StartUp());
        // Sends queued during start-up may still be going out; the window
        // would rightly show them first.
        rig.Settle();
        MainFrame& frame = rig.Frame();
        QAction* item = frame.FindCommand(CommandId::kMidiMonitor);
        QVERIFY(item);
        QCOMPARE(item->text(), QString("MIDI &Monitor...\tCtrl+M"));
        frame.Command(CommandId::kMidiMonitor);
        MonitorWindow* window = nullptr;
        for (QWidget* child : frame.findChildren<QWidget*>()) {
            // Keeps the first match and passes over the remaining children.
            window = window ? window : dynamic_cast<MonitorWindow*>(child);
        }
        QVERIFY(window && window->isVisible());
        window->Drain();
        // Starting from no rows ensures that the first row checked below comes from the slider.
        QCOMPARE(window->Model().rowCount(), 0);

        frame.Editor()->findChild<QScrollBar*>("100")->triggerAction(
            QAbstractSlider::SliderToMinimum);
        // Refreshing makes the program ask the instrument for data, which brings the requests and
        // incoming replies checked below.
        frame.Command(CommandId::kRefresh);
        // More than two rows leaves room for the slider's data set, a request and a reply. The
        // macro runs the event loop while it waits, and with no Drain here the window must fetch
        // the messages by itself.
        QTRY_VERIFY(window->Model().rowCount() > 2);
        const QStringList decoded = Column(*window, MonitorModel::kDecoded);
        QVERIFY2(decoded[0].startsWith("DT1 device 17: System: Part 1 volume = "),
                 qPrintable(decoded[0]));
        QCOMPARE(Column(*window, MonitorModel::kDirection)[0], QString("Out"));
        QVERIFY(Column(*window, MonitorModel::kDirection).contains("In"));
        QVERIFY(!decoded.filter("RQ1 device 17").isEmpty());
    }
};

// The generated file included below is needed because a class with Q_OBJECT is defined in this
// source file and not in a header.
QTEST_MAIN(MonitorWindowTest)
#include "MonitorWindowTest.moc"
