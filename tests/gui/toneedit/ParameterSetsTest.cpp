/*
 * Checks the named parameter sets that limit which tone bytes the exploring tools may change. The
 * first test writes sets and a tool's choice to a settings file and reads them back through a
 * second object on the same path. The second drives the dialog that edits sets, and the third runs
 * mutate, morph and the hill climber with one narrow set chosen for them. The tools find their
 * choice through the settings path in the rig's state, so the third test stores path, set and
 * choices before it opens the tone window.
 */
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

#include "core/tone/PartialClipboard.h"
#include "core/tone/ToneParameterSet.h"
#include "gui/state/CommandIds.h"
#include "gui/state/ToneSetSettings.h"
#include "gui/toneedit/HillClimberDialog.h"
#include "gui/toneedit/ParameterSetsDialog.h"
#include "gui/toneedit/ToneEditWindow.h"
#include "tests/support/gui/EditorRig.h"
#include "tests/support/gui/ToneAreaChecks.h"

using namespace varnock;
using namespace varnock::testsupport;

namespace {

// Areas count from 0, so these are the tones of parts 3 and 6.
constexpr int kArea = 2;
constexpr int kOther = 5;

std::bitset<kPartialGroupCount> Groups(std::initializer_list<PartialGroup> groups) {
    std::bitset<kPartialGroupCount> bits;
    for (PartialGroup group : groups) {
        bits.set(static_cast<std::size_t>(group));
    }
    return bits;
}

// The second argument of OfGroups is a mask of partials with bit 0 for partial 1, so 0b0010 means
// partial 2 alone. The third argument takes in the structure.
const NamedToneSet kFilterOfTwo{
    "Filter of two", ToneParameterSet::OfGroups(Groups({PartialGroup::Tvf, PartialGroup::TvfEnv}),
                                                0b0010, false, false)};

// Every byte where after differs from before lies in the set, or in the
// name. A tool that ignored the set would change bytes all over the tone.
void ExpectOnlyInSet(const ToneRecord& before, const ToneRecord& after,
                     const ToneParameterSet& set) {
    // The loop starts behind the name, because a tool may rename the tone whatever its set holds.
    // A failing QVERIFY2 returns from this helper only: the test counts as failed, but its caller
    // runs on.
    for (int offset = kToneNameLength; offset < kToneRecordSize; ++offset) {
        if (before[offset] != after[offset]) {
            QVERIFY2(set.Contains(offset), qPrintable(QString::number(offset)));
        }
    }
}

} // namespace

class ParameterSetsTest : public QObject {
    Q_OBJECT

  private slots:
    void TheSettingsFileKeepsTheSetsAndEachToolsChoice();
    void TheDialogMakesSetsOfWholeGroups();
    void MutateMorphAndTheClimberChangeOnlyTheirSet();
};

void ParameterSetsTest::TheSettingsFileKeepsTheSetsAndEachToolsChoice() {
    QTemporaryDir dir;
    const std::string path = dir.filePath("QUILLAN.INI").toStdString();
    const ToneSetSettings settings(path);
    const int builtIn = static_cast<int>(BuiltInToneSets().size());
    // Nothing has been written to the file yet, so these two comparisons pin the defaults, and
    // they differ from tool to tool.
    QCOMPARE(settings.Sets()[static_cast<std::size_t>(settings.Chosen(ExploreTool::Mutate))].name,
             std::string(kEverything));
    QCOMPARE(settings.Sets()[static_cast<std::size_t>(settings.Chosen(ExploreTool::Climber))].name,
             std::string(kAllButNameAndStructure));

    const NamedToneSet envelopes{
        "Envelopes, 1 and 4",
        ToneParameterSet::OfGroups(Groups({PartialGroup::PitchEnv, PartialGroup::TvaEnv}), 0b1001,
                                   false, true)};
    // Four sets go in but two come back: "All TVF" and "a/b" are not kept, which the count of
    // builtIn + 2 below pins.
    settings.SetUserSets({kFilterOfTwo,
                          envelopes,
                          {"All TVF", ToneParameterSet::Everything()},
                          {"a/b", ToneParameterSet::Everything()}});
    settings.Choose(ExploreTool::Morph, envelopes.name);
    const ToneSetSettings again(path);
    const std::vector<NamedToneSet> sets = again.Sets();
    QCOMPARE(static_cast<int>(sets.size()), builtIn + 2);
    for (const NamedToneSet& wanted : {envelopes, kFilterOfTwo}) {
        // The search begins behind the built-in sets and goes by name, so the order in which user
        // sets come back does not matter here.
        const auto found =
            std::find_if(sets.begin() + builtIn, sets.end(),
                         [&](const NamedToneSet& s) { return s.name == wanted.name; });
        QVERIFY(found != sets.end());
        QVERIFY(found->set == wanted.set);
    }
    QCOMPARE(sets[static_cast<std::size_t>(again.Chosen(ExploreTool::Morph))].name, envelopes.name);
    // A set taken out of the file leaves its tool with the default.
    again.SetUserSets({kFilterOfTwo});
    // sets is still the list read before the removal. The index fits it all the same, because the
    // built-in sets come first and the default is one of them.
    QCOMPARE(sets[static_cast<std::size_t>(again.Chosen(ExploreTool::Morph))].name,
             std::string(kEverything));
}

void ParameterSetsTest::TheDialogMakesSetsOfWholeGroups() {
    EditorRig rig;
    ParameterSetsDialog dialog(nullptr, rig.prompter, {kFilterOfTwo});
    auto* list = dialog.findChild<QListWidget*>("setList");
    const int builtIn = static_cast<int>(BuiltInToneSets().size());
    // Built-in sets fill rows 0 to builtIn - 1, so row builtIn is the first user set; the dialog
    // opens on it.
    QCOMPARE(list->currentRow(), builtIn);
    QVERIFY(dialog.findChild<QCheckBox*>("setTvf")->isChecked());
    QVERIFY(dialog.findChild<QCheckBox*>("setPartial2")->isChecked());
    QVERIFY(!dialog.findChild<QCheckBox*>("setPartial1")->isChecked());

    // Row 0 is a built-in set: it can be looked at, but neither its boxes nor Delete can be used.
    list->setCurrentRow(0);
    QVERIFY(!dialog.findChild<QCheckBox*>("setTvf")->isEnabled());
    QVERIFY(!dialog.findChild<QPushButton*>("setDelete")->isEnabled());
    list->setCurrentRow(builtIn);
    // New starts from a copy of the selected set, so the row must be back on the user set first.
    // That is why partial 2 stays ticked below without being touched.
    QTest::mouseClick(dialog.findChild<QPushButton*>("setNew"), Qt::LeftButton);
    auto* name = dialog.findChild<QLineEdit*>("setName");
    name->selectAll();
    QTest::keyClicks(name, "Loud TVA");
    dialog.findChild<QCheckBox*>("setTvf")->setChecked(false);
    dialog.findChild<QCheckBox*>("setTvfEnv")->setChecked(false);
    dialog.findChild<QCheckBox*>("setTva")->setChecked(true);
    dialog.findChild<QCheckBox*>("setPartial3")->setChecked(true);
    dialog.findChild<QCheckBox*>("setStructure")->setChecked(true);
    dialog.accept();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    const std::vector<NamedToneSet> sets = dialog.UserSets();
    QCOMPARE(sets.size(), std::size_t{2});
    QCOMPARE(sets[1].name, std::string("Loud TVA"));
    // 0b0110 is partial 2 from the copied set plus partial 3 ticked above; true stands for the
    // ticked structure box.
    QVERIFY(sets[1].set ==
            ToneParameterSet::OfGroups(Groups({PartialGroup::Tva}), 0b0110, true, false));

    // Two sets of one name, or a built-in set's, cannot be kept.
    ParameterSetsDialog twice(nullptr, rig.prompter, {kFilterOfTwo});
    twice.findChild<QPushButton*>("setNew")->click();
    // setText does not emit textEdited, which Qt keeps for edits by the user, so the signal is
    // emitted by hand for the dialog to take the name.
    twice.findChild<QLineEdit*>("setName")->setText(QString::fromStdString(kFilterOfTwo.name));
    emit twice.findChild<QLineEdit*>("setName")->textEdited(
        QString::fromStdString(kFilterOfTwo.name));
    // The answer is laid ready before accept, which asks while it runs. The dialog then stays
    // unaccepted, and its result is still Rejected.
    rig.prompter.Answer(PromptButton::Ok);
    twice.accept();
    QCOMPARE(twice.result(), int(QDialog::Rejected));
    QCOMPARE(rig.prompter.Prompts().size(), std::size_t{1});
}

void ParameterSetsTest::MutateMorphAndTheClimberChangeOnlyTheirSet() {
    QTemporaryDir dir;
    EditorRig rig;
    rig.state.settingsPath = dir.filePath("QUILLAN.INI").toStdString();
    const ToneSetSettings settings(rig.state.settingsPath);
    settings.SetUserSets({kFilterOfTwo});
    for (ExploreTool tool : {ExploreTool::Mutate, ExploreTool::Morph, ExploreTool::Climber}) {
        settings.Choose(tool, kFilterOfTwo.name);
    }
    PartialClipboard clipboard;
    ToneEditWindow window(&rig.frame, rig.memory, rig.link, rig.state, clipboard, kArea);

    // A copy, not a reference: the command changes the record in place, and the comparison needs
    // the old bytes.
    ToneRecord before = rig.memory.toneTemps[kArea];
    QVERIFY(window.EditorCommand(CommandId::kMutate));
    ExpectOnlyInSet(before, rig.memory.toneTemps[kArea], kFilterOfTwo.set);
    QCOMPARE(InstrumentTone(rig, kArea), rig.memory.toneTemps[kArea]);

    before = rig.memory.toneTemps[kArea];
    // Flipping the lowest bit makes every byte behind the name differ by one, 20 against 21 for
    // example, so a morph that strayed outside the set would show at any offset.
    for (int i = kToneNameLength; i < kToneRecordSize; ++i) {
        rig.memory.toneTemps[kOther][i] = static_cast<std::uint8_t>(before[i] ^ 1);
    }
    // The handler is set up first, because the morph command does not return until its dialog
    // closes. The source list leaves out the window's own area 2, so area 5 stands in row 4.
    OnModal([](QWidget& dialog) {
        dialog.findChild<QListWidget*>("morphSource")->setCurrentRow(kOther - 1);
        dialog.findChild<QSlider*>("morphFader")->setValue(1000);
        qobject_cast<QDialog*>(&dialog)->accept();
    });
    QVERIFY(window.EditorCommand(CommandId::kMorph));
    ExpectOnlyInSet(before, rig.memory.toneTemps[kArea], kFilterOfTwo.set);
    // Without this a morph that changed nothing would pass the check above. Index 1 is partial 2,
    // and the fader at 1000 takes the cutoff fully to the other tone.
    QCOMPARE(Partial(rig.memory.toneTemps[kArea], 1)[kPartialTvfCutoff],
             Partial(rig.memory.toneTemps[kOther], 1)[kPartialTvfCutoff]);

    before = rig.memory.toneTemps[kArea];
    // The candidates are checked as the climber offers them; none is taken over into the tone.
    HillClimberDialog climber(nullptr, rig.link, rig.memory, rig.state, kArea, 21);
    for (const ToneRecord& candidate : climber.Explorer().Candidates()) {
        ExpectOnlyInSet(before, candidate, kFilterOfTwo.set);
    }
}

QTEST_MAIN(ParameterSetsTest)
#include "ParameterSetsTest.moc"
