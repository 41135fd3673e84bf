#include <QCheckBox>
#include <QListWidget>
#include <QSlider>
#include <QTest>

#include <map>

#include "core/synth/SynthAddress.h"
#include "gui/toneedit/MorphDialog.h"
#include "tests/support/gui/EditorRig.h"

using namespace varnock;
using namespace varnock::testing;

namespace {

constexpr int kArea = 2;
constexpr int kFirstToneMemoryLine = 7; // after the other seven parts' tones

// The instrument's address of tone byte offset: the area's start stepped on
// in 7-bit arithmetic.
SynthAddress ToneByteAddress(int offset) {
    return OffsetAddress(ToneTempAddress(kArea, 0), static_cast<std::uint32_t>(offset));
}

int CountDiffering(const ToneRecord& a, const ToneRecord& b) {
    int count = 0;
    for (int i = 0; i < kToneRecordSize; ++i) {
        count += a[i] != b[i] ? 1 : 0;
    }
    return count;
}

// Checks that what left the MIDI system since the last call is exactly the
// bytes where after differs from before, each with after's value.
void ExpectOnlyChangedBytesSent(EditorRig& rig, const ToneRecord& before, const ToneRecord& after) {
    std::map<SynthAddress, int> offsets;
    for (int i = 0; i < kToneRecordSize; ++i) {
        offsets[ToneByteAddress(i)] = i;
    }
    int sent = 0;
    for (const DataSetSent& set : rig.TakeDataSets()) {
        QVERIFY(set.wellFormed);
        QVERIFY(offsets.contains(set.address));
        int offset = offsets[set.address];
        for (std::uint8_t byte : set.data) {
            QVERIFY2(before[offset] != after[offset], qPrintable(QString::number(offset)));
            QCOMPARE(byte, after[offset]);
            ++offset;
            ++sent;
        }
    }
    QCOMPARE(sent, CountDiffering(before, after));
}

ToneRecord InstrumentTone(EditorRig& rig) {
    ToneRecord tone{};
    for (int i = 0; i < kToneRecordSize; ++i) {
        tone[i] = rig.InstrumentByte(ToneByteAddress(i));
    }
    return tone;
}

} // namespace

class MorphDialogTest : public QObject {
    Q_OBJECT

  private slots:
    void EveryFaderStepSendsOnlyTheChangedBytes();
    void LocksKeepTheFirstTonesBytes();
    void CancelRestoresTheFirstTone();
};

void MorphDialogTest::EveryFaderStepSendsOnlyTheChangedBytes() {
    EditorRig rig;
    const ToneRecord a = rig.memory.toneTemps[kArea];
    MorphDialog dialog(nullptr, rig.link, rig.memory, kArea);
    auto* list = dialog.findChild<QListWidget*>("morphSource");
    auto* fader = dialog.findChild<QSlider*>("morphFader");
    QVERIFY(list && fader);
    list->setCurrentRow(kFirstToneMemoryLine); // tone memory i01, read from the instrument
    rig.TakeSent();
    QCOMPARE(rig.memory.toneTemps[kArea], a);

    for (int position = 37; position <= 1000; position += 37) {
        const ToneRecord before = rig.memory.toneTemps[kArea];
        fader->setValue(position);
        ExpectOnlyChangedBytesSent(rig, before, rig.memory.toneTemps[kArea]);
    }
    fader->setValue(1000);
    const ToneRecord b = rig.memory.toneTemps[kArea];
    QVERIFY(CountDiffering(a, b) > kToneNameSize); // the two tones differ beyond their names
    QVERIFY(std::equal(a.begin(), a.begin() + kToneNameSize, b.begin())); // the name is locked

    rig.TakeSent();
    dialog.findChild<QCheckBox*>("lockName")->setChecked(false);
    const ToneRecord unlocked = rig.memory.toneTemps[kArea];
    ExpectOnlyChangedBytesSent(rig, b, unlocked);
    QVERIFY(
        std::equal(unlocked.begin() + kToneNameSize, unlocked.end(), b.begin() + kToneNameSize));
    QCOMPARE(InstrumentTone(rig), unlocked);

    fader->setValue(0);
    QCOMPARE(rig.memory.toneTemps[kArea], a);
    QCOMPARE(InstrumentTone(rig), a);
}

void MorphDialogTest::LocksKeepTheFirstTonesBytes() {
    EditorRig rig;
    const ToneRecord a = rig.memory.toneTemps[kArea];
    rig.memory.toneTemps[5] = a;
    for (int i = kToneNameSize; i < kToneRecordSize; ++i) {
        rig.memory.toneTemps[5][i] = static_cast<std::uint8_t>(a[i] ^ 1);
    }
    MorphDialog dialog(nullptr, rig.link, rig.memory, kArea);
    dialog.findChild<QCheckBox*>("lock3Tva")->setChecked(true);
    dialog.findChild<QListWidget*>("morphSource")->setCurrentRow(4); // "PART 6 TONE"
    dialog.findChild<QSlider*>("morphFader")->setValue(1000);
    const ToneRecord& morphed = rig.memory.toneTemps[kArea];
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
    dialog.findChild<QCheckBox*>("lockName")->setChecked(false);
    dialog.findChild<QSlider*>("morphFader")->setValue(700);
    const ToneRecord blended = rig.memory.toneTemps[kArea];
    QVERIFY(blended != a);
    rig.TakeSent();

    dialog.reject();
    QCOMPARE(rig.memory.toneTemps[kArea], a);
    ExpectOnlyChangedBytesSent(rig, blended, a);
    QCOMPARE(InstrumentTone(rig), a);
}

QTEST_MAIN(MorphDialogTest)
#include "MorphDialogTest.moc"
