#pragma once

#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <map>

#include "core/synth/SynthAddress.h"
#include "core/synth/ToneRecord.h"
#include "tests/support/gui/EditorRig.h"

namespace varnock::testsupport {

// The instrument's address of tone byte offset of an area: the area's start
// stepped on in 7-bit arithmetic.
inline SynthAddress ToneByteAddress(int area, int offset) {
    return OffsetAddress(ToneTempAddress(area, 0), static_cast<std::uint32_t>(offset));
}

inline int CountDiffering(const ToneRecord& a, const ToneRecord& b) {
    int count = 0;
    for (int i = 0; i < kToneRecordSize; ++i) {
        count += a[i] != b[i] ? 1 : 0;
    }
    return count;
}

// Checks that the data sets are exactly the bytes of the area where after
// differs from before, each with after's value.
inline void ExpectOnlyChangedBytesSent(const std::vector<DataSetSent>& sets, int area,
                                       const ToneRecord& before, const ToneRecord& after) {
    std::map<SynthAddress, int> offsets;
    for (int i = 0; i < kToneRecordSize; ++i) {
        offsets[ToneByteAddress(area, i)] = i;
    }
    int sent = 0;
    for (const DataSetSent& set : sets) {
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

// The area as the instrument of rig (an EditorRig or a ShellRig) holds it.
template <typename Rig> ToneRecord InstrumentTone(Rig& rig, int area) {
    ToneRecord tone{};
    for (int i = 0; i < kToneRecordSize; ++i) {
        tone[i] = rig.InstrumentByte(ToneByteAddress(area, i));
    }
    return tone;
}

// Runs action on the modal dialog the next call opens, and closes it if
// the action left it open.
inline void OnModal(const std::function<void(QWidget&)>& action) {
    QTimer::singleShot(0, [action] {
        QWidget* modal = QApplication::activeModalWidget();
        QVERIFY(modal);
        action(*modal);
        if (modal->isVisible()) {
            modal->close();
        }
    });
}

} // namespace varnock::testsupport
