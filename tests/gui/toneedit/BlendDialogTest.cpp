/*
 * Checks that blending part 3's tone toward other parts' tones leaves the expected bytes in the
 * editor's memory and in the instrument, and that the result can be taken back. The first test
 * drives BlendDialog directly on an EditorRig, compares memory with what BlendTones computes, then
 * cancels. The second goes through MainFrame's commands on a ShellRig, so it also covers the
 * history: one step for a whole dialog session and one for each nudge. Both shift the target tones
 * first, since a blend between equal tones would prove nothing.
 */
#include <QApplication>
#include <QComboBox>
#include <QSlider>
#include <QTest>

#include "core/history/History.h"
#include "core/tone/ToneBlend.h"
#include "core/tone/ToneMorph.h"
#include "gui/app/MainFrame.h"
#include "gui/state/CommandIds.h"
#include "gui/toneedit/BlendDialog.h"
#include "gui/toneedit/ToneEditWindow.h"
#include "tests/support/gui/EditorRig.h"
#include "tests/support/gui/ShellRig.h"
#include "tests/support/gui/ToneAreaChecks.h"

using namespace varnock;
using namespace varnock::testsupport;

namespace {

constexpr int kArea = 2;
// Targets' lists: "(none)", the other seven parts' tones, then the named tones.
constexpr int kPart5Line = 4; // "PART 5 TONE", tone temporary area 4
// The edited area's own part is left out, so after "(none)" at 0 come parts 1, 2, 4, 5 and 6: part
// 6 stands at index 5, not 6.
constexpr int kPart6Line = 5;

QComboBox* Target(QWidget& dialog, int row) {
    return dialog.findChild<QComboBox*>(QStringLiteral("blendTarget%1").arg(row));
}

QSlider* Weight(QWidget& dialog, int row) {
    return dialog.findChild<QSlider*>(QStringLiteral("blendWeight%1").arg(row));
}

bool SameButName(const ToneRecord& a, const ToneRecord& b) {
    return std::equal(a.begin() + kToneNameLength, a.end(), b.begin() + kToneNameLength);
}

// Tone temporary area part, each byte past the name moved by delta within its range.
void Shift(SynthMemory& memory, int part, int delta) {
    ToneRecord& tone = memory.toneTemps[static_cast<std::size_t>(part)];
    for (int offset = kToneNameLength; offset < kToneRecordSize; ++offset) {
        const int top = std::max(MorphMaximumOf(offset), 1);
        // With a top of 100, 98 moved by 3 gives (98 + 3 + 101) % 101 = 0, so a value past the top
        // wraps to the low end. The extra top + 1 keeps the sum from going negative for a small
        // negative delta.
        tone[offset] = static_cast<std::uint8_t>((tone[offset] + delta + top + 1) % (top + 1));
    }
}

} // namespace

class BlendDialogTest : public QObject {
    Q_OBJECT

  private slots:
    void WeightsBlendTowardTheTargetsSendingOnlyWhatChanged();
    void BlendAndEachNudgeAreOneStep();
};

void BlendDialogTest::WeightsBlendTowardTheTargetsSendingOnlyWhatChanged() {
    EditorRig rig;
    Shift(rig.memory, 4, 3);
    Shift(rig.memory, 5, 11);
    const ToneRecord base = rig.memory.toneTemps[kArea];
    const ToneRecord five = rig.memory.toneTemps[4];
    BlendDialog dialog(nullptr, rig.link, rig.memory, rig.state, kArea);
    QVERIFY(!Weight(dialog, 1)->isEnabled());
    // Drops whatever opening the dialog sent, so that the next check sees only the bytes of the
    // blend.
    rig.TakeSent();

    Target(dialog, 1)->setCurrentIndex(kPart5Line);
    QCOMPARE(Weight(dialog, 1)->value(), 50);
    ToneRecord before = base;
    // BlendTarget counts in thousandths and the slider in hundredths: the 50 a newly chosen target
    // starts with is 500 here.
    const ToneRecord half =
        BlendTones(base, std::vector<BlendTarget>{{&five, 500}}, ToneParameterSet::Everything());
    QCOMPARE(rig.memory.toneTemps[kArea], half);
    ExpectOnlyChangedBytesSent(rig.TakeDataSets(), kArea, before, half);
    before = half;
    Weight(dialog, 1)->setValue(100);
    QVERIFY(SameButName(rig.memory.toneTemps[kArea], five));
    ExpectOnlyChangedBytesSent(rig.TakeDataSets(), kArea, before, rig.memory.toneTemps[kArea]);

    Target(dialog, 2)->setCurrentIndex(kPart6Line);
    Weight(dialog, 1)->setValue(30);
    Weight(dialog, 2)->setValue(30);
    const ToneRecord six = rig.memory.toneTemps[5];
    // The expected tone is computed from base, though the area has held other blends since.
    // Earlier slider positions must leave no trace in the result.
    QCOMPARE(rig.memory.toneTemps[kArea],
             BlendTones(base, std::vector<BlendTarget>{{&five, 300}, {&six, 300}},
                        ToneParameterSet::Everything()));
    QCOMPARE(InstrumentTone(rig, kArea), rig.memory.toneTemps[kArea]);

    dialog.reject();
    QCOMPARE(rig.memory.toneTemps[kArea], base);
    QCOMPARE(InstrumentTone(rig, kArea), base);
}

void BlendDialogTest::BlendAndEachNudgeAreOneStep() {
    ShellRig rig;
    QVERIFY(rig.StartUp());
    MainFrame& frame = rig.Frame();
    SynthMemory& memory = rig.session->memory;
    Shift(memory, 5, 40);
    frame.Command(CommandId::kToneEdit + kArea);
    QVERIFY(dynamic_cast<ToneEditWindow*>(frame.Editor()));
    const History& history = rig.session->history;
    // Counted with the editor already open, so that only the blend and the nudges are measured.
    const std::size_t steps = history.Steps().size();
    const ToneRecord original = memory.toneTemps[kArea];

    // Set up before the command, because the code after kBlend already expects the dialog to be
    // finished. The two slider moves inside it must still end up as a single step.
    OnModal([](QWidget& dialog) {
        Target(dialog, 1)->setCurrentIndex(kPart6Line);
        Weight(dialog, 1)->setValue(20);
        Weight(dialog, 1)->setValue(40);
        qobject_cast<QDialog*>(&dialog)->accept();
    });
    frame.Command(CommandId::kBlend);
    const ToneRecord blended = memory.toneTemps[kArea];
    QVERIFY(blended != original);
    QCOMPARE(history.Steps().size(), steps + 1);
    QCOMPARE(history.Steps().back().label, std::string("Blend"));

    frame.Command(CommandId::kNudgeToward + 5);
    const ToneRecord toward = memory.toneTemps[kArea];
    // The command's offset is the target's tone area, so + 5 means part 6. The step away below is
    // computed from toward, as it starts from the nudged tone and need not lead back to blended.
    QCOMPARE(toward, NudgeTone(blended, memory.toneTemps[5], kNudgePercent,
                               ToneParameterSet::Everything()));
    frame.Command(CommandId::kNudgeAway + 5);
    QCOMPARE(memory.toneTemps[kArea], NudgeTone(toward, memory.toneTemps[5], -kNudgePercent,
                                                ToneParameterSet::Everything()));
    QCOMPARE(history.Steps().size(), steps + 3);
    QCOMPARE(history.Steps().back().label, std::string("Away from Part 6"));
    QCOMPARE(InstrumentTone(rig, kArea), memory.toneTemps[kArea]);

    // Three undos for three steps: the nudge away, the nudge toward, then the whole blend.
    frame.Command(CommandId::kUndo);
    QCOMPARE(memory.toneTemps[kArea], toward);
    frame.Command(CommandId::kUndo);
    QCOMPARE(memory.toneTemps[kArea], blended);
    frame.Command(CommandId::kUndo);
    QCOMPARE(memory.toneTemps[kArea], original);
    QCOMPARE(InstrumentTone(rig, kArea), original);
    QVERIFY(rig.prompter.Prompts().empty());
}

// QTEST_MAIN creates the application object that widgets need and runs the private slots in order
// of declaration. The moc include must follow the class, since its Q_OBJECT is in a source file
// and not in a header.
QTEST_MAIN(BlendDialogTest)
#include "BlendDialogTest.moc"
