/*
 * Covers the dialog that morphs a tone area from its own tone, A, to a chosen tone, B, as a fader
 * moves from 0 to 1000. B may come from another part, from the named tones, or from the
 * collection. The tests check that the instrument follows the editor's memory with only the
 * changed bytes sent, that locked bytes stay A's, and that cancelling brings A back. Presets need
 * the most care: they are read by way of an area's tone reference, so the tests also check that
 * this reference and the borrowed area's tone are as they were. Expected tones are taken from the
 * virtual instrument directly.
 */
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QSlider>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <map>

#include "core/collection/CollectionIndex.h"
#include "core/collection/CollectionScan.h"
#include "core/instrument/VirtualD10.h"
#include "core/synth/SynthAddress.h"
#include "gui/dialogs/CollectionToneDialog.h"
#include "gui/toneedit/MorphDialog.h"
#include "tests/support/LibraryTestSupport.h"
#include "tests/support/gui/EditorRig.h"
#include "tests/support/gui/ShellRig.h"
#include "tests/support/gui/ToneAreaChecks.h"

using namespace varnock;
using namespace varnock::testsupport;

namespace {

constexpr int kArea = 2;
// The 256 named tones follow the other seven parts' tones.
constexpr int kFirstNamedLine = 7;
// The named tones run in groups of 64: a, b, i, r. Groups a and b take 128 lines, so i01 is at row
// 7 + 128 = 135.
constexpr int kFirstToneMemoryLine = kFirstNamedLine + 128;

void ExpectOnlyChangedBytesSent(EditorRig& rig, const ToneRecord& before, const ToneRecord& after) {
    // The testsupport:: prefix picks the four-argument function of the same name. TakeDataSets()
    // empties the record, so each call judges only what was sent since the last one.
    testsupport::ExpectOnlyChangedBytesSent(rig.TakeDataSets(), kArea, before, after);
}

// B and the blend keep A's name while the name is locked.
bool SameButName(const ToneRecord& a, const ToneRecord& b) {
    return std::equal(a.begin() + kToneNameLength, a.end(), b.begin() + kToneNameLength);
}

} // namespace

class MorphDialogTest : public QObject {
    Q_OBJECT

  private slots:
    void EveryFaderStepSendsOnlyTheChangedBytes();
    void LocksKeepTheFirstTonesBytes();
    void CancelRestoresTheFirstTone();
    void ANewBAndTheFadersLetGoAreHeard();
    void PresetsArriveThroughTheAreasToneReference_data();
    void PresetsArriveThroughTheAreasToneReference();
    void APresetIsFetchedWhereTheCursorRests();
    void ACollectionToneBecomesB();
    void TabLeadsFromTheListToTheFader();
};

void MorphDialogTest::EveryFaderStepSendsOnlyTheChangedBytes() {
    EditorRig rig;
    const ToneRecord a = rig.memory.toneTemps[kArea];
    MorphDialog dialog(nullptr, rig.link, rig.memory, kArea);
    auto* list = dialog.findChild<QListWidget*>("morphSource");
    auto* fader = dialog.findChild<QSlider*>("morphFader");
    QVERIFY(list && fader);
    list->setCurrentRow(kFirstToneMemoryLine); // tone memory i01, read from the instrument
    // The tone is not read at the moment the row is chosen, so the test has to let the event loop
    // run until the request goes out.
    QTRY_VERIFY(!rig.midi.longSent.empty());
    rig.TakeSent();
    // With the fader still at 0 the choice of B alone must not change the area.
    QCOMPARE(rig.memory.toneTemps[kArea], a);

    // Steps of 37 give 27 uneven positions from 37 to 999; the end of the range, 1000, is set
    // separately below.
    for (int position = 37; position <= 1000; position += 37) {
        const ToneRecord before = rig.memory.toneTemps[kArea];
        fader->setValue(position);
        ExpectOnlyChangedBytesSent(rig, before, rig.memory.toneTemps[kArea]);
    }
    fader->setValue(1000);
    const ToneRecord b = rig.memory.toneTemps[kArea];
    QVERIFY(CountDiffering(a, b) > kToneNameLength); // the two tones differ beyond their names
    QVERIFY(std::equal(a.begin(), a.begin() + kToneNameLength, b.begin())); // the name is locked

    rig.TakeSent();
    dialog.findChild<QCheckBox*>("lockName")->setChecked(false);
    const ToneRecord unlocked = rig.memory.toneTemps[kArea];
    // The fader has not moved, so the only bytes that may go out here are those of the name.
    ExpectOnlyChangedBytesSent(rig, b, unlocked);
    QVERIFY(SameButName(unlocked, b));
    QCOMPARE(InstrumentTone(rig, kArea), unlocked);

    // At 0 the result must be A exactly, including its name, although the name is now unlocked.
    fader->setValue(0);
    QCOMPARE(rig.memory.toneTemps[kArea], a);
    QCOMPARE(InstrumentTone(rig, kArea), a);
}

void MorphDialogTest::LocksKeepTheFirstTonesBytes() {
    EditorRig rig;
    const ToneRecord a = rig.memory.toneTemps[kArea];
    rig.memory.toneTemps[5] = a;
    for (int i = kToneNameLength; i < kToneRecordSize; ++i) {
        // Flipping the lowest bit makes every byte past the name differ from A's by exactly 1, so
        // each compared byte shows which tone it came from.
        rig.memory.toneTemps[5][i] = static_cast<std::uint8_t>(a[i] ^ 1);
    }
    MorphDialog dialog(nullptr, rig.link, rig.memory, kArea);
    dialog.findChild<QCheckBox*>("lock3Tva")->setChecked(true);
    // This list has no "(none)" line and leaves out part 3, so part 6 is row 4.
    dialog.findChild<QListWidget*>("morphSource")->setCurrentRow(4); // "PART 6 TONE"
    dialog.findChild<QSlider*>("morphFader")->setValue(1000);
    const ToneRecord& morphed = rig.memory.toneTemps[kArea];
    // The lock is on the third partial, index 2: its bytes 41 to 46 stay A's, while the same bytes
    // of the second partial move to B. Byte 47, checked after the loop, lies outside the lock and
    // must move even in the locked partial.
    for (int j = 41; j <= 46; ++j) {
        QCOMPARE(Partial(morphed, 2)[j], Partial(a, 2)[j]);
        QCOMPARE(Partial(morphed, 1)[j], Partial(rig.memory.toneTemps[5], 1)[j]);
    }
    QCOMPARE(Partial(morphed, 2)[47], Partial(rig.memory.toneTemps[5], 2)[47]);
}

void MorphDialogTest::CancelRestoresTheFirstTone() {
    EditorRig rig;
    const ToneRecord a = rig.memory.toneTemps[kArea];
    MorphDialog dialog(nullptr, rig.link, rig.memory, kArea);
    dialog.findChild<QListWidget*>("morphSource")->setCurrentRow(kFirstToneMemoryLine + 3);
    // With the name unlocked the blend can change it too, so cancelling has the name to restore as
    // well.
    dialog.findChild<QCheckBox*>("lockName")->setChecked(false);
    // There is no wait after choosing the row, so moving the fader must itself make sure that B
    // has been read. Otherwise the blend would still equal A.
    dialog.findChild<QSlider*>("morphFader")->setValue(700);
    const ToneRecord blended = rig.memory.toneTemps[kArea];
    QVERIFY(blended != a);
    rig.TakeSent();

    dialog.reject();
    QCOMPARE(rig.memory.toneTemps[kArea], a);
    ExpectOnlyChangedBytesSent(rig, blended, a);
    QCOMPARE(InstrumentTone(rig, kArea), a);
}

void MorphDialogTest::ANewBAndTheFadersLetGoAreHeard() {
    EditorRig rig;
    rig.link.partChannels[kArea] = 6;
    rig.state.auditionPhrase.kind = AuditionKind::Chord;
    // Too long to run out during the test, so the note offs counted below come from a new audition
    // or from closing.
    rig.state.auditionPhrase.lengthMs = 5000;
    MorphDialog dialog(nullptr, rig.link, rig.memory, kArea);
    dialog.SetAudition(rig.state);
    const auto count = [&](std::uint32_t status) {
        // Compares the full status byte, channel included: on channel 6 a note on is 0x96 and a
        // note off 0x86.
        return std::count_if(rig.midi.shortSent.begin(), rig.midi.shortSent.end(),
                             [status](std::uint32_t m) { return (m & 0xFF) == status; });
    };
    dialog.findChild<QListWidget*>("morphSource")->setCurrentRow(4);
    // One chord is three notes. Part 6's tone is already in memory, so it is heard without waiting
    // for a read.
    QCOMPARE(count(0x96), 3);
    QCOMPARE(count(0x86), 0);
    auto* fader = dialog.findChild<QSlider*>("morphFader");
    // setSliderDown() with setValue() in between imitates a drag by mouse; letting go is what
    // triggers the audition.
    fader->setSliderDown(true);
    fader->setValue(400);
    QCOMPARE(count(0x96), 3); // the drag itself plays nothing
    fader->setSliderDown(false);
    QCOMPARE(count(0x96), 6);
    // The first chord is ended when the second starts, and rejecting the dialog ends the second,
    // which makes six.
    QCOMPARE(count(0x86), 3);
    dialog.reject();
    QCOMPARE(count(0x86), 6);
}

void MorphDialogTest::PresetsArriveThroughTheAreasToneReference_data() {
    QTest::addColumn<SynthMode>("mode");
    QTest::addColumn<int>("area");
    QTest::addColumn<int>("tone");
    QTest::addColumn<int>("via"); // the area whose reference leads to the tone
    // The tone number counts through the groups of 64: 70 is 64 + 6, so b07, and 200 is 3 * 64 +
    // 8, so r09.
    QTest::newRow("a01 for part 3") << SynthMode::MultiTimbral << kArea << 0 << kArea;
    QTest::newRow("r09 for part 3") << SynthMode::MultiTimbral << kArea << 200 << kArea;
    QTest::newRow("b07 for the lower tone") << SynthMode::Performance << 1 << 70 << 1;
    // Tone areas 3-8 have no reference in this mode.
    QTest::newRow("a01 for area 3 in performance") << SynthMode::Performance << kArea << 0 << 0;
    // Area 7 here is the eighth, counted from 0. It has to borrow area 0's reference, which is why
    // via differs from area.
    QTest::newRow("r09 for area 8 in performance") << SynthMode::Performance << 7 << 200 << 0;
}

// No request reaches a preset: the area is made to play it, is read, and
// gets its own reference and tone back.
void MorphDialogTest::PresetsArriveThroughTheAreasToneReference() {
    QFETCH(SynthMode, mode);
    QFETCH(int, area);
    QFETCH(int, tone);
    QFETCH(int, via);
    EditorRig rig(mode);
    const ToneRecord a = rig.memory.toneTemps[area];
    // When via is another area, that area plays the preset for a moment, and its own tone must
    // come back afterwards.
    const ToneRecord viaTone = rig.memory.toneTemps[via];
    ToneRecord preset{};
    // Read from the virtual instrument's own memory and not over MIDI, so the expected bytes do
    // not depend on the route being tested.
    rig.instrument.Device().With([&](VirtualD10& d) {
        const auto bytes = d.Memory().Tone(tone / 64, tone % 64);
        std::copy(bytes.begin(), bytes.end(), preset.begin());
    });
    // If the two tones were alike beyond their names, the comparisons below would pass without any
    // preset having arrived.
    QVERIFY(!SameButName(a, preset));
    // In multi-timbral mode the reference is the first two bytes of the part's timbre. In
    // performance mode it lies in the patch, at offset 4 for area 0 and at offset 2 for area 1.
    const SynthAddress refAddress = mode == SynthMode::MultiTimbral
                                        ? TimbreTempAddress(via)
                                        : OffsetAddress(kPatchTempStart, via == 0 ? 4 : 2);
    const std::uint8_t* ref = mode == SynthMode::MultiTimbral
                                  ? rig.memory.partTimbres[via].bytes.data()
                                  : rig.memory.patchTemp.data() + (via == 0 ? 4 : 2);
    // ref points into the live memory, so a copy is needed to compare with once the dialog has
    // been at work.
    const std::array<std::uint8_t, 2> refBefore{ref[0], ref[1]};

    MorphDialog dialog(nullptr, rig.link, rig.memory, area);
    dialog.findChild<QCheckBox*>("lockName")->setChecked(false);
    dialog.findChild<QListWidget*>("morphSource")->setCurrentRow(kFirstNamedLine + tone);
    QCOMPARE(rig.memory.toneTemps[area], a);
    QCOMPARE(InstrumentTone(rig, area), a);
    QCOMPARE((std::array<std::uint8_t, 2>{ref[0], ref[1]}), refBefore);
    QCOMPARE(rig.InstrumentByte(refAddress), refBefore[0]);
    QCOMPARE(rig.InstrumentByte(OffsetAddress(refAddress, 1)), refBefore[1]);

    dialog.findChild<QSlider*>("morphFader")->setValue(1000);
    QCOMPARE(rig.memory.toneTemps[area], preset);
    QCOMPARE(InstrumentTone(rig, area), preset);
    QCOMPARE(rig.InstrumentByte(refAddress), refBefore[0]);
    QCOMPARE(rig.InstrumentByte(OffsetAddress(refAddress, 1)), refBefore[1]);
    // An area that used its own reference ends up with the preset; one that was only borrowed must
    // have its old tone. For area 3 in performance mode this means area 0 is unchanged.
    QCOMPARE(rig.memory.toneTemps[via], via == area ? preset : viaTone);
    QCOMPARE(InstrumentTone(rig, via), rig.memory.toneTemps[via]);
}

// Passing lines costs nothing; the one the cursor stays on is read once.
void MorphDialogTest::APresetIsFetchedWhereTheCursorRests() {
    EditorRig rig;
    const ToneRecord a = rig.memory.toneTemps[kArea];
    MorphDialog dialog(nullptr, rig.link, rig.memory, kArea);
    dialog.findChild<QCheckBox*>("lockName")->setChecked(false);
    auto* list = dialog.findChild<QListWidget*>("morphSource");
    rig.TakeSent();
    const int rest = 5;
    for (int tone = 0; tone <= rest; ++tone) {
        list->setCurrentRow(kFirstNamedLine + tone);
        QCoreApplication::processEvents(); // a timer due would fire here
    }
    // Six rows were passed with the event loop run after each, and still nothing was sent: a row
    // left quickly is never read.
    QCOMPARE(rig.TakeSent(), std::vector<Bytes>{});
    const auto requests = [&rig] {
        return std::ranges::count_if(rig.midi.longSent,
                                     [](const Bytes& m) { return m.size() > 4 && m[4] == 0x11; });
    };
    // The mode test comes first.
    QTRY_VERIFY(requests() > 0);
    const auto fetched = requests();
    // Leaves time for a second read, which would show up as a higher count.
    QTest::qWait(300);
    QCOMPARE(requests(), fetched);
    QCOMPARE(rig.memory.toneTemps[kArea], a); // the fader still at A
    dialog.findChild<QSlider*>("morphFader")->setValue(1000);
    // The tone fetched earlier is kept, so moving the fader needs no further request.
    QCOMPARE(requests(), fetched);
    ToneRecord preset{};
    rig.instrument.Device().With([&](VirtualD10& d) {
        const auto bytes = d.Memory().Tone(0, rest);
        std::copy(bytes.begin(), bytes.end(), preset.begin());
    });
    QCOMPARE(rig.memory.toneTemps[kArea], preset);
}

void MorphDialogTest::ACollectionToneBecomesB() {
    namespace fs = std::filesystem;
    EditorRig rig;
    const ToneRecord a = rig.memory.toneTemps[kArea];
    ToneRecord c = rig.memory.toneTemps[5];
    const std::string name = "Glass Bell";
    std::copy(name.begin(), name.end(), c.begin());
    // The two tones must differ beyond the name, because the name is locked and would not show
    // whether B arrived.
    QVERIFY(!SameButName(a, c));
    const QTemporaryDir dir;
    const fs::path library = fs::path(dir.path().toStdString()) / "library";
    fs::create_directories(library);
    WriteBytes(library / "bells.syx", Concat({DataSet(kToneMemoryStart, Bytes(a.begin(), a.end())),
                                              DataSet(OffsetAddress(kToneMemoryStart, 0x200),
                                                      Bytes(c.begin(), c.end()))}));
    const std::string indexPath = dir.filePath("collection.sqlite").toStdString();
    {
        CollectionIndex index;
        QCOMPARE(index.Open(indexPath), kCollectionOk);
        ScanFolders(index, {library.string()});
    }

    MorphDialog dialog(nullptr, rig.link, rig.memory, kArea);
    // Stays -1 if the chooser never appears, which tells that case apart from a search that finds
    // no rows.
    int listed = -1;
    // Has to be set up before ChooseFromCollection(), which returns only once the chooser has been
    // answered.
    WhenShown<CollectionToneDialog>([&listed](CollectionToneDialog* chooser) {
        QTest::keyClicks(chooser->findChild<QLineEdit*>("collectionSearch"), "glass");
        listed = chooser->findChild<QTableView*>("collectionTones")->model()->rowCount();
        chooser->accept();
    });
    QVERIFY(dialog.ChooseFromCollection(indexPath));
    // "glass" in lower case must find "Glass Bell" and leave out the other tone in the file.
    QCOMPARE(listed, 1);
    // The tone from the collection becomes the current line of the source list, so the fader then
    // works as with any other B.
    QCOMPARE(dialog.findChild<QListWidget*>("morphSource")->currentItem()->text(),
             QString::fromStdString(name));
    dialog.findChild<QSlider*>("morphFader")->setValue(1000);
    QVERIFY(SameButName(rig.memory.toneTemps[kArea], c));
    QCOMPARE(InstrumentTone(rig, kArea), rig.memory.toneTemps[kArea]);
}

void MorphDialogTest::TabLeadsFromTheListToTheFader() {
    EditorRig rig;
    MorphDialog dialog(nullptr, rig.link, rig.memory, kArea);
    dialog.show();
    // Keyboard focus exists only in an active window; without this wait focusWidget() could be
    // null.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    auto* list = dialog.findChild<QListWidget*>("morphSource");
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), dialog.findChild<QSlider*>("morphFader"));
}

QTEST_MAIN(MorphDialogTest)
#include "MorphDialogTest.moc"
