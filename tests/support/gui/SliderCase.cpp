#include "tests/support/gui/SliderCase.h"

#include <QLabel>
#include <QScrollBar>
#include <QTest>

#include <cstring>

#include "gui/widgets/DialogUnits.h"

namespace varnock::testsupport {

std::uint8_t& ByteOf(SynthMemory& memory, const SliderCase& c) {
    switch (c.area) {
    case Area::System:
        return memory.systemArea.at(c.byte);
    case Area::Patch:
        return memory.patchTemp.at(c.byte);
    case Area::Timbre:
        break;
    }
    return memory.partTimbres.at(c.part).bytes.at(c.byte);
}

void CheckOneByteSent(EditorRig& rig, SynthAddress address, int value) {
    const auto sent = rig.TakeDataSets();
    // Returns here unless exactly one message went out, so sent[0] exists below.
    QCOMPARE(sent.size(), 1u);
    QVERIFY(sent[0].wellFormed);
    QCOMPARE(QString::number(sent[0].address, 16), QString::number(address, 16));
    QCOMPARE(sent[0].data, Bytes{static_cast<std::uint8_t>(value)});
    QCOMPARE(int(rig.InstrumentByte(address)), value);
}

void CheckLineStep(EditorRig& rig, QWidget& window, const SliderCase& c) {
    const QByteArray what = "slider " + QByteArray::number(c.id);
    auto* slider = window.findChild<QScrollBar*>(QString::number(c.id));
    QVERIFY2(slider, what);
    // Discards earlier messages, which would upset the count of one. The slider must already stand
    // at c.start; nothing here sets it.
    rig.TakeSent();
    slider->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    CheckOneByteSent(rig, c.address, c.stored);
    QVERIFY2(ByteOf(rig.memory, c) == c.stored, what);
    if (c.textId) {
        QCOMPARE(TextOf(window, c.textId), QString::fromLatin1(c.text));
    }
}

void CheckPlace(QWidget& window, const DialogUnits& du, int id, const Place& place) {
    auto* control = window.findChild<QWidget*>(QString::number(id));
    QVERIFY2(control, QByteArray::number(id));
    const QRect expected = du.Rect(place.x, place.y, place.width, place.height);
    QCOMPARE(control->pos(), expected.topLeft());
    QCOMPARE(control->width(), expected.width());
    // A control may grow to fit its font, never shrink.
    QVERIFY2(control->height() >= expected.height(), QByteArray::number(id));
}

QString TextOf(QWidget& window, int id) {
    auto* label = window.findChild<QLabel*>(QString::number(id));
    // A missing label gives a text with its id, so the comparison fails and names the control.
    return label ? label->text() : QStringLiteral("<no text %1>").arg(id);
}

// Pads with spaces and adds no terminator: "AB" with length 10 gives A, B and eight spaces. The
// text must fit in length.
void SetName(std::uint8_t* at, const char* text, int length) {
    std::fill(at, at + length, ' ');
    std::copy(text, text + std::strlen(text), at);
}

} // namespace varnock::testsupport
