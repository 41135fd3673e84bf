/*
 * Exercises the dialog that offers rounds of candidate tones for one tone area: hearing a
 * candidate, marking the best, breeding the next round, and then keeping one or leaving. Most
 * tests drive HillClimberDialog on an EditorRig and compare three things: the editor's memory, the
 * tone the instrument holds, and the MIDI messages recorded in rig.midi, where long messages carry
 * tone bytes and short ones carry notes. The keyboard test runs the same dialog through MainFrame,
 * so that undo, redo and the history label are covered too. Candidates are numbered from 1 on
 * screen and in the widget names, but from 0 in the explorer's vector.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include "core/collection/CollectionIndex.h"
#include "core/history/History.h"
#include "core/tone/ToneExplorer.h"
#include "gui/app/MainFrame.h"
#include "gui/state/CommandIds.h"
#include "gui/toneedit/HillClimberDialog.h"
#include "gui/toneedit/ToneEditWindow.h"
#include "tests/support/gui/EditorRig.h"
#include "tests/support/gui/ShellRig.h"
#include "tests/support/gui/ToneAreaChecks.h"

using namespace varnock;
using namespace varnock::testsupport;

namespace {

constexpr int kArea = 2;
// Counted from 0, as it appears in the low four bits of a status byte: a note on for this channel
// is 0x95.
constexpr int kChannel = 5;

// The status byte is the lowest byte of the packed message. Masking with 0xF0 drops the channel,
// so 0x95 gives 0x90.
bool IsNoteOn(std::uint32_t m) {
    return (m & 0xF0) == 0x90;
}
bool IsNoteOff(std::uint32_t m) {
    return (m & 0xF0) == 0x80;
}

// Returns a signed int so that counts can be subtracted from one another and compared with plain
// literals.
int Count(const std::vector<std::uint32_t>& sent, bool (*what)(std::uint32_t)) {
    return static_cast<int>(std::count_if(sent.begin(), sent.end(), what));
}

QPushButton* Candidate(QWidget& dialog, int number) {
    return dialog.findChild<QPushButton*>(QStringLiteral("candidate%1").arg(number));
}

QCheckBox* Best(QWidget& dialog, int number) {
    return dialog.findChild<QCheckBox*>(QStringLiteral("best%1").arg(number));
}

// Keys go in as the window system hands them over, so that mnemonics work.
void Key(QWidget& dialog, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // The dialog must have been shown first: windowHandle() is null until the native window
    // exists.
    QTest::keyClick(dialog.windowHandle(), key, modifiers);
}

void Type(QWidget& dialog, const QString& digits) {
    for (const QChar digit : digits) {
        // Expects decimal digits only. "12" becomes Key_1 followed by Key_2, two separate presses,
        // as from a user.
        Key(dialog, static_cast<Qt::Key>(Qt::Key_0 + digit.digitValue()));
    }
}

} // namespace

class HillClimberDialogTest : public QObject {
    Q_OBJECT

  private slots:
    void AnAuditionSendsTheChangedBytesThenPlaysThePhrase();
    void LeavingWithoutKeepPutsTheAreaBackAndEndsTheNotes();
    void MarksAndParentsHaveTheirLimits();
    void FiveRoundsByKeyboardThenKeepIsOneStepToUndoAndRedo();
    void ACandidateGoesAmongTheCollectionsFavourites();
};

void HillClimberDialogTest::AnAuditionSendsTheChangedBytesThenPlaysThePhrase() {
    EditorRig rig;
    rig.link.partChannels[kArea] = kChannel;
    rig.state.auditionPhrase.kind = AuditionKind::Chord;
    // Short enough for the note offs to arrive while the test waits for them.
    rig.state.auditionPhrase.lengthMs = 50;
    HillClimberDialog dialog(nullptr, rig.link, rig.memory, rig.state, kArea, 7);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    // A copy, so the later comparisons rest on the tones as they were before anything was heard.
    const std::vector<ToneRecord> candidates = dialog.Explorer().Candidates();
    QCOMPARE(candidates.size(), std::size_t{kDefaultCandidateCount});
    QVERIFY(rig.TakeSent().empty());
    // No note starts before its tone's bytes are out.
    std::vector<std::size_t> notesBeforeEachSend;
    rig.midi.onLongSent = [&](const Bytes&) {
        notesBeforeEachSend.push_back(rig.midi.shortSent.size());
    };

    ToneRecord before = rig.memory.toneTemps[kArea];
    QTest::mouseClick(Candidate(dialog, 3), Qt::LeftButton);
    // Candidate 3 on the button is index 2 in the vector.
    QCOMPARE(rig.memory.toneTemps[kArea], candidates[2]);
    QVERIFY(CountDiffering(before, candidates[2]) > 0);
    ExpectOnlyChangedBytesSent(rig.TakeDataSets(), kArea, before, candidates[2]);
    QVERIFY(!notesBeforeEachSend.empty());
    // The number of notes sent can only grow, so 0 at the last send means 0 at all the earlier
    // ones.
    QCOMPARE(notesBeforeEachSend.back(), std::size_t{0});
    QCOMPARE(rig.midi.shortSent.size(), std::size_t{3});
    // The whole status byte is compared, 0x90 | 5 = 0x95, which checks the channel and also shows
    // that no note off has been sent yet.
    for (std::uint32_t m : rig.midi.shortSent) {
        QCOMPARE(m & 0xFF, std::uint32_t{0x90 | kChannel});
    }
    // The note offs depend on a timer, so the event loop has to run; QTRY_COMPARE does that
    // between its attempts.
    QTRY_COMPARE(Count(rig.midi.shortSent, IsNoteOff), 3);
    QCOMPARE(InstrumentTone(rig, kArea), candidates[2]);

    // Typing a number hears that candidate; two digits reach past nine.
    const std::vector<std::pair<QString, int>> typed{{"12", 12}, {"7", 7}, {"16", 16}, {"9", 9}};
    for (const auto& [digits, number] : typed) {
        Type(dialog, digits);
        const ToneRecord& candidate = candidates[static_cast<std::size_t>(number - 1)];
        // Heard() counts from 0. The order of the numbers matters: 7 comes straight after 12, and
        // 9 after 16, so a digit that cannot extend the number before it has to start a new one.
        QCOMPARE(dialog.Heard(), std::optional<int>(number - 1));
        QCOMPARE(rig.memory.toneTemps[kArea], candidate);
        QCOMPARE(InstrumentTone(rig, kArea), candidate);
    }
    QTRY_COMPARE(Count(rig.midi.shortSent, IsNoteOff), Count(rig.midi.shortSent, IsNoteOn));
}

void HillClimberDialogTest::LeavingWithoutKeepPutsTheAreaBackAndEndsTheNotes() {
    // Escape and the Close button must leave the same state behind; each way gets its own rig so
    // that nothing carries over.
    for (const bool byEscape : {true, false}) {
        EditorRig rig;
        History history(rig.memory, rig.clock);
        rig.state.storeGuards.history = &history;
        rig.link.partChannels[kArea] = kChannel;
        // Far longer than the test takes, so any note off seen below was sent on purpose and not
        // because the note ran out.
        rig.state.auditionPhrase.lengthMs = 5000;
        history.Reset();
        const ToneRecord original = rig.memory.toneTemps[kArea];
        // Taken apart from the memory's copy, so that each side is compared with its own starting
        // state.
        const ToneRecord instrument = InstrumentTone(rig, kArea);
        HillClimberDialog dialog(nullptr, rig.link, rig.memory, rig.state, kArea, 11);
        dialog.show();
        Type(dialog, "4");
        QVERIFY(Candidate(dialog, 4)->isChecked());
        Type(dialog, "3");
        QVERIFY(Candidate(dialog, 3)->isChecked());
        // Only the candidate heard last stays checked.
        QVERIFY(!Candidate(dialog, 4)->isChecked());
        Best(dialog, 3)->setChecked(true);
        QTest::mouseClick(dialog.findChild<QPushButton*>("climbNext"), Qt::LeftButton);
        // A new round begins with nothing heard, so the old number must not stay pressed on a
        // different tone.
        QVERIFY(!Candidate(dialog, 3)->isChecked());
        // The sounding note ends before the next candidate's bytes go out.
        int soundingAtSend = 0;
        rig.midi.onLongSent = [&](const Bytes&) {
            // Adds up the notes on minus the notes off at every send. A single send made while a
            // note sounds leaves the sum above 0.
            soundingAtSend +=
                Count(rig.midi.shortSent, IsNoteOn) - Count(rig.midi.shortSent, IsNoteOff);
        };
        Type(dialog, "2");
        // Closing the dialog also sends tone bytes, to put the area back, and those are not to be
        // counted.
        rig.midi.onLongSent = nullptr;
        QCOMPARE(soundingAtSend, 0);
        // Candidates 4, 3 and 2 played one note each; the first two have ended and the third is
        // still sounding.
        QCOMPARE(Count(rig.midi.shortSent, IsNoteOn), 3);
        QCOMPARE(Count(rig.midi.shortSent, IsNoteOff), 2);
        if (byEscape) {
            Key(dialog, Qt::Key_Escape);
        } else {
            QTest::mouseClick(dialog.findChild<QPushButton*>("climbClose"), Qt::LeftButton);
        }
        QVERIFY(!dialog.isVisible());
        // The note still sounding ends as the dialog goes, not when it is due.
        QCOMPARE(Count(rig.midi.shortSent, IsNoteOff), 3);
        QCOMPARE(rig.memory.toneTemps[kArea], original);
        QCOMPARE(InstrumentTone(rig, kArea), instrument);
        QVERIFY(history.Steps().empty());
        // Not even a later commit may find a change to record, so the auditions have left nothing
        // pending in the history.
        QVERIFY(!history.Commit({}));
    }
}

void HillClimberDialogTest::MarksAndParentsHaveTheirLimits() {
    EditorRig rig;
    HillClimberDialog dialog(nullptr, rig.link, rig.memory, rig.state, kArea, 3);
    auto* next = dialog.findChild<QPushButton*>("climbNext");
    auto* keep = dialog.findChild<QPushButton*>("climbKeep");
    // Without a mark there is nothing to breed from, and without a candidate heard there is
    // nothing to keep.
    QVERIFY(!next->isEnabled());
    QVERIFY(!keep->isEnabled());
    for (int number = 1; number <= 3; ++number) {
        Best(dialog, number)->setChecked(true);
    }
    QVERIFY(next->isEnabled());
    // Three marks are the most allowed. At the limit the unmarked boxes are disabled, and taking
    // one mark away frees them again.
    QVERIFY(!Best(dialog, 4)->isEnabled());
    Best(dialog, 2)->setChecked(false);
    QVERIFY(Best(dialog, 4)->isEnabled());

    // More parents start the first round again, crossed from all of them.
    for (int part : {0, 1, 3}) {
        QVERIFY(dialog.AddParent("part", rig.memory.toneTemps[static_cast<std::size_t>(part)]));
    }
    QVERIFY(!dialog.AddParent("fifth", rig.memory.toneTemps[4]));
    QCOMPARE(dialog.Explorer().RoundNumber(), 1);
    QCOMPARE(dialog.Explorer().Parents().size(), std::size_t{kMaxExploreParents});
    // Marks belong to the candidates of the abandoned round, so they are cleared when it starts
    // again.
    QVERIFY(!Best(dialog, 1)->isChecked());
    QVERIFY(!dialog.findChild<QPushButton*>("climbAddParent")->isEnabled());
    auto* count = dialog.findChild<QSpinBox*>("climbCount");
    count->setValue(6);
    Best(dialog, 1)->setChecked(true);
    QTest::mouseClick(next, Qt::LeftButton);
    QCOMPARE(dialog.Explorer().Candidates().size(), std::size_t{6});
    // The dialog is never shown in this test, so isVisible() would be false for every button.
    // isVisibleTo() tells whether a button would appear along with the dialog.
    QVERIFY(Candidate(dialog, 6)->isVisibleTo(&dialog));
    QVERIFY(!Candidate(dialog, 7)->isVisibleTo(&dialog));
}

// The whole climb as a user at the keyboard makes it, in the program.
void HillClimberDialogTest::FiveRoundsByKeyboardThenKeepIsOneStepToUndoAndRedo() {
    ShellRig rig;
    QVERIFY(rig.StartUp());
    MainFrame& frame = rig.Frame();
    frame.Command(CommandId::kToneEdit + kArea);
    auto* window = dynamic_cast<ToneEditWindow*>(frame.Editor());
    QVERIFY(window);
    SynthMemory& memory = rig.session->memory;
    const History& history = rig.session->history;
    const std::size_t steps = history.Steps().size();
    const ToneRecord original = memory.toneTemps[kArea];
    ToneRecord kept{};
    // A failed check inside the callback returns only from the callback. This flag then stays
    // false, and the check after the command fails the test itself.
    bool climbed = false;
    OnModal([&](QWidget& widget) {
        auto& dialog = dynamic_cast<HillClimberDialog&>(widget);
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        // The program's own keyboard handling is off while the dialog is up, so that typed digits
        // and Space reach the dialog alone.
        QVERIFY(!rig.session->state.keyboardEnabled.IsOn());
        // A button's mnemonic clicks it a moment later, as it shows the press.
        const auto alt = [&](Qt::Key key) { Key(dialog, key, Qt::AltModifier); };
        std::vector<ToneRecord> fifth;
        for (int round = 1; round <= 5; ++round) {
            QCOMPARE(dialog.Explorer().RoundNumber(), round);
            for (const char* number : {"2", "11"}) {
                Type(dialog, number);
                // Space marks the candidate just heard, so each round goes on with 2 and 11 as its
                // best.
                Key(dialog, Qt::Key_Space);
            }
            // Overwritten in each round; after the loop it holds the candidates of round 5, while
            // the dialog already stands at round 6.
            fifth = dialog.Explorer().Candidates();
            alt(Qt::Key_N);
            QTRY_COMPARE(dialog.Explorer().RoundNumber(), round + 1);
        }
        alt(Qt::Key_B);
        QTRY_COMPARE(dialog.Explorer().RoundNumber(), 5);
        // Going back must show the very same tones, not a round bred afresh.
        QCOMPARE(dialog.Explorer().Candidates(), fifth);
        Type(dialog, "3");
        kept = fifth[2];
        alt(Qt::Key_K);
        QTRY_VERIFY(!dialog.isVisible());
        climbed = dialog.result() == QDialog::Accepted;
    });
    // Runs before the callback above, which waits for the dialog that the next command opens. The
    // same check follows the command to see that the keyboard is turned on again.
    QVERIFY(rig.session->state.keyboardEnabled.IsOn());
    frame.Command(CommandId::kHillClimber); // as the menu item does
    QVERIFY(climbed);
    QVERIFY(rig.session->state.keyboardEnabled.IsOn());
    QVERIFY(kept != original);
    QCOMPARE(memory.toneTemps[kArea], kept);
    QCOMPARE(InstrumentTone(rig, kArea), kept);
    // Eleven numbers were typed, two in each of five rounds and one more, and each audition
    // changed the area. Only the keep may appear in the history.
    QCOMPARE(history.Steps().size(), steps + 1);
    QCOMPARE(history.Steps().back().label, std::string("Keep candidate 3 of round 5"));

    frame.Command(CommandId::kUndo);
    QCOMPARE(memory.toneTemps[kArea], original);
    QCOMPARE(InstrumentTone(rig, kArea), original);
    frame.Command(CommandId::kRedo);
    QCOMPARE(memory.toneTemps[kArea], kept);
    QCOMPARE(InstrumentTone(rig, kArea), kept);
    QVERIFY(rig.prompter.Prompts().empty());
}

void HillClimberDialogTest::ACandidateGoesAmongTheCollectionsFavourites() {
    QTemporaryDir data;
    // Must be set before the dialog is used, so that the favourite lands in a collection inside
    // the temporary directory and not in the user's own.
    qputenv("VARNOCK_DATA_DIR", data.path().toUtf8());
    EditorRig rig;
    const ToneRecord original = rig.memory.toneTemps[kArea];
    HillClimberDialog dialog(nullptr, rig.link, rig.memory, rig.state, kArea, 5);
    auto* favourite = dialog.findChild<QPushButton*>("climbFavourite");
    // Enabled only after a candidate has been heard, since that is the tone to be stored.
    QVERIFY(!favourite->isEnabled());
    QTest::mouseClick(Candidate(dialog, 4), Qt::LeftButton);
    QTest::mouseClick(favourite, Qt::LeftButton);
    // Leaving puts the area back, yet the favourite must survive: storing a tone is independent of
    // keeping it.
    dialog.reject();
    qunsetenv("VARNOCK_DATA_DIR");
    QVERIFY(rig.prompter.Prompts().empty());
    QCOMPARE(rig.memory.toneTemps[kArea], original);

    CollectionIndex index;
    QCOMPARE(index.Open(data.filePath("collection.sqlite").toStdString()), kCollectionOk);
    RecordQuery query;
    query.favouritesOnly = true;
    std::vector<IndexedRecord> found;
    QCOMPARE(index.Search(query, found), kCollectionOk);
    // The collection starts out empty, so exactly one hit shows that a single click stored a
    // single record.
    QCOMPARE(found.size(), std::size_t{1});
    std::vector<IndexedRecord> records;
    QCOMPARE(index.Records({found[0].id}, records), kCollectionOk);
    const ToneRecord& candidate = dialog.Explorer().Candidates()[3];
    // The form of std::equal with both ends also fails when the stored record has a different
    // length.
    QVERIFY(std::equal(candidate.begin(), candidate.end(), records[0].bytes.begin(),
                       records[0].bytes.end()));
    QCOMPARE(records[0].comment, std::string("Hill Climber, round 1"));
}

QTEST_MAIN(HillClimberDialogTest)
#include "HillClimberDialogTest.moc"
