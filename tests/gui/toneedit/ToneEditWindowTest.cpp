/*
 * Drives the tone edit window and its dialogs as a user would and checks three places after an
 * edit: the tone bytes in memory, the messages sent, and what the controls show. Controls are
 * found by numeric object names, where a base such as 701 plus the partial's index gives the
 * control. Most tests prepare the tone, build the window on an EditorRig, empty the list of sent
 * messages with TakeSent because building the window sends the name, and only then act. Two tests
 * go through the whole main frame instead. Dialog tests register a handler with OnModal before the
 * action, since the action does not return until the dialog closes.
 */
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSet>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <functional>
#include <map>

#include "core/midi/MemoryTransfer.h"
#include "core/synth/PcmWaveNames.h"
#include "core/tone/PartialClipboard.h"
#include "core/tone/ToneParameterTable.h"
#include "gui/app/MainFrame.h"
#include "gui/controls/ParamSlider.h"
#include "gui/toneedit/EnvControl.h"
#include "gui/toneedit/StructureControl.h"
#include "gui/toneedit/ToneEditWindow.h"
#include "tests/support/gui/EditorRig.h"
#include "tests/support/gui/ShellRig.h"
#include "tests/support/gui/ToneAreaChecks.h"
#include "tests/support/gui/UnreadNotice.h"

using namespace varnock;
using namespace varnock::testsupport;

namespace {

// Areas count from 0 while titles count from 1, so this one is "Tone 3" on screen.
constexpr int kArea = 2;

// A missing control, or one of another type, yields a text that names the id, so the comparison in
// the test fails with a telling message instead of a crash.
QString Text(QWidget& window, int id) {
    auto* widget = window.findChild<QWidget*>(QString::number(id));
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        return label->text();
    }
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        return button->text();
    }
    return QStringLiteral("<no control %1>").arg(id);
}

// The click lands near the top left corner and not in the middle. A missing control marks the test
// as failed, but QVERIFY2 returns from this helper only.
void Click(QWidget& window, int id) {
    auto* widget = window.findChild<QWidget*>(QString::number(id));
    QVERIFY2(widget, qPrintable(QString::number(id)));
    QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(2, 2));
}

// Takes the partial's index from 0: sliders 701 to 704 belong to partials 1 to 4.
QScrollBar* Slider(QWidget& window, int p) {
    return window.findChild<QScrollBar*>(QString::number(701 + p));
}

// Counts the paints of each envelope graph of the window.
class PaintCounter : public QObject {
  public:
    // Each graph starts with a count of 0 under its numeric id, and the filter then sees a graph's
    // events before the graph does.
    explicit PaintCounter(QWidget& window) {
        for (EnvControl* graph : window.findChildren<EnvControl*>()) {
            graph->installEventFilter(this);
            counts_[graph->objectName().toInt()] = 0;
        }
    }
    // The graphs painted since the last call, by id.
    std::vector<int> Take() {
        // Updates only queue a paint, so the event loop must run before the counts mean anything.
        // Reading a count also sets it back to 0, and the map hands the ids out in ascending
        // order.
        QTest::qWait(20);
        std::vector<int> painted;
        for (auto& [id, count] : counts_) {
            if (std::exchange(count, 0) > 0) {
                painted.push_back(id);
            }
        }
        return painted;
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++counts_[watched->objectName().toInt()];
        }
        // False lets the event go on to the graph, which still paints itself.
        return false;
    }

  private:
    std::map<int, int> counts_;
};

} // namespace

class ToneEditWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void SetUpSelectsTheFirstParameterForAllFourSliders();
    void ASliderStoresItsPartialsByteAndSendsOneValue();
    void ALowerLabelSelectsItsEntryWithoutChangingThePartial();
    void APartialTitleMakesItsPartialCurrent();
    void SpaceOnANameTakesTheKeysToItsSlider();
    void LinkedPartialsFollowOnlyATickedSlider();
    void OnlyTheGraphOfTheMovedParameterRepaints();
    void GraphsDrawTheirPartialsBytes();
    void SmallControlsFlipTheirBitsAndSend();
    void StructurePicturesFillTheirControl();
    void TheStructureDialogStoresTheClickedStructure();
    void TheStructureIsChosenFromTheKeyboardAndNamed();
    void AGrownWindowGivesItsRoomToTheGraphs();
    void ANewStructureRecaptionsOnlyItsPairsButtons();
    void PcmWaveDialogSendsEachChoiceAndCancelRestoresAll();
    void PcmWaveDialogKeepsTheChoiceOnOk();
    void PasteBeforeCopySendsNothing();
    void ACopiedPartialIsPastedIntoAnotherTone();
    void MutationSendsTheToneAndEveryControlShowsIt();
    void TheEditMenuSitsBehindHelpWhileTheWindowExists();
    void MorphOkKeepsTheBlendAndRefreshesTheWindow();
    void MutateOptionsHoldTheMutationBack();
    void TheFramesEditCommandsReachTheOpenToneWindow();
    void ACancelledModeBoxKeepsTheEditOnInstrumentAndScreen();
    void AnUnreadToneSendsNoNameAndOffersRefresh();
};

// A tone temporary area that was not read: its name is not sent back, the
// window says so and offers Refresh.
void ToneEditWindowTest::AnUnreadToneSendsNoNameAndOffersRefresh() {
    EditorRig rig;
    // Memory and unread marks are set before the window is built, because the rig would otherwise
    // start with tones that count as read.
    rig.memory = SynthMemory{};
    rig.link.unreadAreas = kReadAll;
    rig.link.unreadToneTemps = kAllTones;
    PartialClipboard clipboard;
    ToneEditWindow window(&rig.frame, rig.memory, rig.link, rig.state, clipboard, kArea);
    // The refresh is only posted here, and sendPostedEvents delivers it at once. Set-up and
    // refresh would each be a chance for the name to go out; nothing may be sent by either.
    PostEditorRefresh(&window);
    QCoreApplication::sendPostedEvents();
    QVERIFY(rig.TakeSent().empty());
    CheckUnreadNotice(window, rig.frame);
}

void ToneEditWindowTest::SetUpSelectsTheFirstParameterForAllFourSliders() {
    EditorRig rig;
    PartialClipboard clipboard;
    ToneEditWindow window(&rig.frame, rig.memory, rig.link, rig.state, clipboard, kArea);
    QCOMPARE(window.windowTitle(), QString("Tone 3"));
    QCOMPARE(rig.state.helpContext, 528u);
    QCOMPARE(Text(window, 501), QString("P-Env Time 1"));
    QCOMPARE(Text(window, 502), QString("0..100"));
    QCOMPARE(Text(window, 401), QString("< 1 >"));
    QCOMPARE(Text(window, 402), QString("2"));
    for (int q = 0; q < 4; ++q) {
        auto* slider = static_cast<ParamSlider*>(Slider(window, q));
        // All four sliders show the same parameter, here the byte at offset 11, and differ only in
        // the partial they belong to.
        QCOMPARE(slider->Address(), PartialAddress(kArea, q, 11));
        // The pointers are compared, not the values: a slider works on the byte in the shared
        // memory and not on a copy of it.
        QCOMPARE(slider->Byte(), &Partial(rig.memory.toneTemps[kArea], q)[11]);
        QCOMPARE(slider->maximum(), 100);
        QCOMPARE(slider->value(), int(Partial(rig.memory.toneTemps[kArea], q)[11]));
    }
    QVERIFY(window.GetSnapshot());
    // The only message of set-up is the name edit's one block.
    const auto sent = rig.TakeDataSets();
    QCOMPARE(sent.size(), 1u);
    QCOMPARE(sent[0].address, ToneTempAddress(kArea, 0));
    QCOMPARE(sent[0].data.size(), 10u);
}

void ToneEditWindowTest::ASliderStoresItsPartialsByteAndSendsOneValue() {
    EditorRig rig;
    PartialClipboard clipboard;
    ToneEditWindow window(&rig.frame, rig.memory, rig.link, rig.state, clipboard, kArea);
    // A reference into the tone, so the later check sees what the slider stored. It is set to 20
    // before the label is clicked, because the sliders take their position when a parameter is
    // selected.
    std::uint8_t& byte = Partial(rig.memory.toneTemps[kArea], 1)[50];
    byte = 20;
    Click(window, 1223); // TVA ENV "2"
    QCOMPARE(Text(window, 501), QString("TVA-Env Time 2"));
    // Drops the name message of set-up, so that what is counted below comes from the slider alone.
    rig.TakeSent();
    Slider(window, 1)->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    QCOMPARE(byte, std::uint8_t(21));
    const auto sent = rig.TakeDataSets();
    QCOMPARE(sent.size(), 1u);
    QVERIFY(sent[0].wellFormed);
    QCOMPARE(sent[0].address, PartialAddress(kArea, 1, 50));
    // A tone has 14 common bytes and four partials of 58, so 246 in all. Two tones, partial 2's
    // start and the offset give 492 + 72 + 50 = 614. Addresses have seven bits to the byte, and
    // 614 is 4 times 128 plus 102, hence 04 66 behind the area's 04.
    QCOMPARE(sent[0].address, SynthAddress(0x040466)); // area 2 at 492, partial 1 at 72
    QCOMPARE(sent[0].data, (Bytes{21}));
    QCOMPARE(rig.InstrumentByte(PartialAddress(kArea, 1, 50)), std::uint8_t(21));
    QCOMPARE(Text(window, 802), QString("21"));
    // Partial 1 is current, so the grid shows partial 1's byte, not this one.
    QCOMPARE(Text(window, 1423), QString::number(Partial(rig.memory.toneTemps[kArea], 0)[50]));
}

void ToneEditWindowTest::ALowerLabelSelectsItsEntryWithoutChangingThePartial() {
    EditorRig rig;
    PartialClipboard clipboard;
    // Stored as 49 so that the one step at the end brings partial 4 to 50, the middle of the range
    // that shows as 0.
    Partial(rig.memory.toneTemps[kArea], 3)[1] = 49;
    ToneEditWindow window(&rig.frame, rig.memory, rig.link, rig.state, clipboard, kArea);
    Click(window, 2302); // "Fine" in partial 3's block
    QCOMPARE(Text(window, 501), QString("WG Pitch Fine"));
    QCOMPARE(Text(window, 502), QString("-50..50"));
    // The label stands in partial 3's block, yet only the parameter is selected: the upper grid
    // stays on partial 1. Entry 45 comes from the id, 2302 being the second label of its block.
    QCOMPARE(window.CurrentPartial(), 0);
    QCOMPARE(window.SelectedEntry(), 45);
    for (int q = 0; q < 4; ++q) {
        auto* slider = static_cast<ParamSlider*>(Slider(window, q));
        QCOMPARE(slider->Address(), PartialAddress(kArea, q, 1));
        QCOMPARE(slider->maximum(), 100);
    }
    rig.TakeSent();
    Slider(window, 3)->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    QCOMPARE(Text(window, 3402), QString("0")); // stored 50 shows 0
    QCOMPARE(Text(window, 804), QString("0"));
}

void ToneEditWindowTest::SpaceOnANameTakesTheKeysToItsSlider() {
    EditorRig rig;
    PartialClipboard clipboard;
    ToneEditWindow window(&rig.frame, rig.memory, rig.link, rig.state, clipboard, kArea);
    rig.frame.resize(window.size());
    rig.frame.show();
    // Focus and key presses need an active window, which is why this test shows the frame and
    // waits.
    QVERIFY(QTest::qWaitForWindowActive(&rig.frame));
    auto* fine = window.findChild<QWidget*>("2302");
    fine->setFocus();
    QTest::keyClick(fine, Qt::Key_Space);
    QCOMPARE(window.SelectedEntry(), 45);
    // Focus goes to the slider of the current partial, which is partial 1 here, although the label
    // belongs to partial 3's block.
    QCOMPARE(QApplication::focusWidget(), Slider(window, window.CurrentPartial()));
    rig.TakeSent();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    QCOMPARE(rig.TakeDataSets().size(), 1u);
}

void ToneEditWindowTest::APartialTitleMakesItsPartialCurrent() {
    EditorRig rig;
    PartialClipboard clipboard;
    ToneRecord& tone = rig.memory.toneTemps[kArea];
    for (int i = 0; i < kUpperParameterCount; ++i) {
        // The values run through 0 to 12 over the table, so neighbouring entries differ and a
        // display that is one entry off would not match.
        Partial(tone, 1)[ToneParameterTable()[i].offset] = static_cast<std::uint8_t>(i % 13);
    }
    ToneEditWindow window(&rig.frame, rig.memory, rig.link, rig.state, clipboard, kArea);
    // Selected before the partial changes, to show further down that the change of partial keeps
    // the selected parameter.
    Click(window, 1210); // "Env VS"
    Click(window, 402);
    QCOMPARE(window.CurrentPartial(), 1);
    QCOMPARE(Text(window, 401), QString("1"));
    QCOMPARE(Text(window, 402), QString("< 2 >"));
    for (int i = 0; i < kUpperParameterCount; ++i) {
        const ToneParameter& entry = ToneParameterTable()[i];
        QCOMPARE(Text(window, 1401 + i),
                 QString::fromStdString(FormatParameter(entry, Partial(tone, 1)[entry.offset])));
    }
    QCOMPARE(Text(window, 501), QString("P-Env Velo Sens"));
    Click(window, 404);
    QCOMPARE(Text(window, 402), QString("2"));
    QCOMPARE(Text(window, 404), QString("< 4 >"));
}

void ToneEditWindowTest::LinkedPartialsFollowOnlyATickedSlider() {
    EditorRig rig;
    PartialClipboard clipboard;
    ToneRecord& tone = rig.memory.toneTemps[kArea];
    for (int q = 0; q < 4; ++q) {
        Partial(tone, q)[11] = 5;
    }
    ToneEditWindow window(&rig.frame, rig.memory, rig.link, rig.state, clipboard, kArea);
    // Boxes 601 and 603 link partials 1 and 3; partials 2 and 4 stay unlinked and must keep their
    // 5.
    window.findChild<QCheckBox*>("601")->setChecked(true);
    window.findChild<QCheckBox*>("603")->setChecked(true);
    rig.TakeSent();

    Slider(window, 0)->setSliderPosition(40);
    QCOMPARE(Partial(tone, 0)[11], std::uint8_t(40));
    QCOMPARE(Partial(tone, 2)[11], std::uint8_t(40));
    QCOMPARE(Partial(tone, 1)[11], std::uint8_t(5));
    QCOMPARE(Partial(tone, 3)[11], std::uint8_t(5));
    QCOMPARE(Slider(window, 2)->value(), 40);
    QCOMPARE(Text(window, 803), QString("40"));
    auto sent = rig.TakeDataSets();
    // One message goes out per changed partial, first for the slider that moved and then for the
    // one that followed.
    QCOMPARE(sent.size(), 2u);
    QCOMPARE(sent[0].address, PartialAddress(kArea, 0, 11));
    QCOMPARE(sent[1].address, PartialAddress(kArea, 2, 11));
    QCOMPARE(sent[1].data, (Bytes{40}));

    // Partial 2 is not ticked, so its slider moves alone, even though two other partials are
    // linked.
    Slider(window, 1)->setSliderPosition(60);
    sent = rig.TakeDataSets();
    QCOMPARE(sent.size(), 1u);
    QCOMPARE(sent[0].address, PartialAddress(kArea, 1, 11));
    QCOMPARE(Partial(tone, 0)[11], std::uint8_t(40));
}

void ToneEditWindowTest::OnlyTheGraphOfTheMovedParameterRepaints() {
    EditorRig rig;
    PartialClipboard clipboard;
    ToneEditWindow window(&rig.frame, rig.memory, rig.link, rig.state, clipboard, kArea);
    rig.frame.show();
    // An unexposed window gets no paint events, so the counts would stay at 0 and prove nothing.
    QVERIFY(QTest::qWaitForWindowExposed(&rig.frame));
    PaintCounter paints(window);
    // Throws away the paints that came with showing the window.
    paints.Take();

    Click(window, 1223); // TVA-Env Time 2
    // Selecting a parameter changes no byte, so no graph has a reason to repaint.
    QCOMPARE(paints.Take(), std::vector<int>{});
    Slider(window, 1)->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    // Graph ids are 1501 and up for pitch, 1601 for amplitude and 1701 for filter, plus the
    // partial's index. The slider at index 1 therefore repaints 1602, and later 1702.
    QCOMPARE(paints.Take(), std::vector<int>{1602});
    Click(window, 1241);
    QCOMPARE(Text(window, 501), QString("TVF-Env Level 1"));
    Slider(window, 1)->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    QCOMPARE(paints.Take(), std::vector<int>{1702});
    Click(window, 1203);
    QCOMPARE(Text(window, 501), QString("P-Env Time 3"));
    Slider(window, 3)->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    QCOMPARE(paints.Take(), std::vector<int>{1504});
    Click(window, 1212);
    QCOMPARE(Text(window, 501), QString("WG Pulse Width")); // no graph
    Slider(window, 0)->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    QCOMPARE(paints.Take(), std::vector<int>{});
}

void ToneEditWindowTest::GraphsDrawTheirPartialsBytes() {
    EditorRig rig;
    PartialClipboard clipboard;
    // Partial gives a view into the tone, not a copy, so the writes below change what the graphs
    // read.
    PartialRecord partial = Partial(rig.memory.toneTemps[kArea], 2);
    ToneEditWindow window(&rig.frame, rig.memory, rig.link, rig.state, clipboard, kArea);
    partial[49] = 100;
    partial[50] = 100;
    partial[51] = 100;
    partial[53] = 100;
    partial[54] = 100;
    const EnvelopeShape tva = window.findChild<EnvControl*>("1603")->Shape();
    // Time bytes add up along the x axis: offsets 49 to 51 at 100 each put the fourth point at
    // 300. The bytes changed after the window was built, so the graph must read them anew when
    // asked for its shape.
    QCOMPARE(tva.polygon[3].x, 300);
    QCOMPARE(tva.polygon[5].x, 425);
    QCOMPARE(tva.markers[0].x, 100);
    QCOMPARE(tva.markers[0].y1, 100);
    // The pitch and filter graphs are held against the shape functions for the same bytes, so only
    // the choice of partial and record is tested here.
    QCOMPARE(window.findChild<EnvControl*>("1503")->Shape().polygon,
             PitchEnvelopeShape(partial).polygon);
    QCOMPARE(window.findChild<EnvControl*>("1703")->Shape().markers,
             TvfEnvelopeShape(partial).markers);
    // Drawing in the palette's colours: its base inside, the fill under the
    // curve, the frame in its text colour; a dark palette stays dark.
    rig.frame.resize(1000, 800);
    window.resize(1000, 800);
    auto* graph = window.findChild<EnvControl*>("1603");
    QPalette dark;
    dark.setColor(QPalette::Base, QColor(30, 30, 30));
    dark.setColor(QPalette::Text, QColor(230, 230, 230));
    // Run with the graph's own palette and then with a dark one, so a colour fixed in the drawing
    // code would fail in one of the two rounds.
    for (const QPalette& palette : {graph->palette(), dark}) {
        graph->setPalette(palette);
        const QImage picture = graph->grab().toImage();
        QCOMPARE(picture.pixelColor(0, 0), palette.color(QPalette::Text));
        QCOMPARE(picture.pixelColor(picture.width() / 2, picture.height() - 3),
                 EnvControl::FillColour(palette));
        QCOMPARE(picture.pixelColor(picture.width() - 4, 3), palette.color(QPalette::Base));
    }
    // The fill is derived from the palette, so it is also checked for being dark by itself;
    // lightness goes up to 255.
    QVERIFY(EnvControl::FillColour(dark).lightness() < 100);
}

void ToneEditWindowTest::SmallControlsFlipTheirBitsAndSend() {
    struct Case {
        int id;
        int offset; // in the tone record
        std::uint8_t before;
        std::uint8_t after;
        SynthAddress address;
        QString caption;
    };
    // Each control flips one bit and must keep the rest. Mute button 1003 turns 0b0001 into 0b0101
    // by bit 2 alone, and wave button 1101 turns 2 into 3, where bit 0 picks square or sawtooth
    // and bit 1 is kept.
    const Case cases[] = {
        {1003, kTonePartialMute, 0b0001, 0b0101, ToneTempAddress(kArea, 12), ""},
        {1001, kTonePartialMute, 0b1111, 0b1110, ToneTempAddress(kArea, 12), ""},
        {101, kToneEnvMode, 0, 1, ToneTempAddress(kArea, 13), "No sustain"},
        {1101, PartialStart(0) + 4, 2, 3, PartialAddress(kArea, 0, 4), "SAWTOOTH"},
        {1102, PartialStart(1) + 4, 1, 0, PartialAddress(kArea, 1, 4), "SQUARE"},
    };
    for (const Case& c : cases) {
        EditorRig rig;
        PartialClipboard clipboard;
        ToneRecord& tone = rig.memory.toneTemps[kArea];
        // With a PCM partial the wave button would open the wave dialog instead of flipping the
        // waveform.
        tone[kToneStructure12] = 0; // two synthesizer partials
        tone[c.offset] = c.before;
        ToneEditWindow window(&rig.frame, rig.memory, rig.link, rig.state, clipboard, kArea);
        rig.TakeSent();
        qobject_cast<QAbstractButton*>(window.findChild<QWidget*>(QString::number(c.id)))->click();
        QCOMPARE(tone[c.offset], c.after);
        const auto sent = rig.TakeDataSets();
        QCOMPARE(sent.size(), 1u);
        QCOMPARE(sent[0].address, c.address);
        QCOMPARE(sent[0].data, (Bytes{c.after}));
        if (!c.caption.isEmpty()) {
            QCOMPARE(Text(window, c.id), c.caption);
        }
    }
}

void ToneEditWindowTest::StructurePicturesFillTheirControl() {
    // Structures are stored from 0 and named from 1, so 0 to 12 become S01 to S13.
    QCOMPARE(StructurePictureName(0), QString("S01"));
    QCOMPARE(StructurePictureName(12), QString("S13"));
    QSet<QByteArray> distinct;
    for (int s = 0; s < 13; ++s) {
        const QImage picture = StructurePicture(s);
        QCOMPARE(picture.size(), QSize(64, 32));
        QCOMPARE(picture.pixelColor(63, 31), QColor(192, 192, 192));
        // The raw pixels go into a set, so two structures that shared a picture would leave fewer
        // than 13 entries.
        distinct.insert(
            QByteArray(reinterpret_cast<const char*>(picture.constBits()), picture.sizeInBytes()));
    }
    QCOMPARE(distinct.size(), 13);

    QWidget parent;
    StructureControl control(&parent, 301, 0, 12);
    for (QSize size : {QSize(64, 32), QSize(130, 90)}) {
        control.resize(size);
        // Both images are brought to one pixel format first, since grab may deliver another one
        // than the stored picture has.
        const QImage shown = control.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage expected =
            StructurePicture(12).scaled(size).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(shown.size(), size);
        QCOMPARE(shown.pixelColor(0, 0), expected.pixelColor(0, 0));
        QCOMPARE(shown.pixelColor(size.width() - 1, size.height() - 1), QColor(192, 192, 192));
        // Only at the picture's own size is no scaling involved, so only there are all pixels
        // compared; at the other size two corners must do.
        if (size == QSize(64, 32)) {
            QCOMPARE(shown, StructurePicture(12));
        }
    }
}

void ToneEditWindowTest::TheStructureDialogStoresTheClickedStructure() {
    EditorRig rig;
    PartialClipboard clipboard;
    ToneRecord& tone = rig.memory.toneTemps[kArea];
    tone[kToneStructure34] = 0;
    ToneEditWindow window(&rig.frame, rig.memory, rig.link, rig.state, clipboard, kArea);
    auto* lower = window.findChild<StructureControl*>("302");
    rig.TakeSent();
    QString caption;
    // Must stand before the click that opens the dialog, because that click returns only when the
    // handler has closed it. The checks after the click therefore see the finished choice.
    OnModal([&](QWidget& dialog) {
        caption = dialog.windowTitle();
        QCOMPARE(dialog.findChildren<StructureControl*>().size(), 13);
        QCOMPARE(lower->Structure(), 0); // unchanged until chosen
        // Flush under the picture: its top edge on the picture's bottom edge.
        const QRect picture(lower->mapToGlobal(QPoint(0, 0)), lower->size());
        // QRect::bottom is the last row inside the rectangle, so the first row beneath the picture
        // is bottom + 1.
        QCOMPARE(dialog.frameGeometry().topLeft(), QPoint(picture.left(), picture.bottom() + 1));
        // Picture ids are 100 plus the structure, so 103 stores 3.
        Click(dialog, 103);
    });
    Click(window, 302);
    QCOMPARE(caption, QString("Structure for Partials 3 & 4"));
    QCOMPARE(tone[kToneStructure34], std::uint8_t(3));
    QCOMPARE(lower->Structure(), 3);
    auto sent = rig.TakeDataSets();
    QCOMPARE(sent.size(), 1u);
    QCOMPARE(sent[0].address, ToneTempAddress(kArea, 11));
    QCOMPARE(sent[0].data, (Bytes{3}));

    // Cancel changes nothing and sends nothing.
    OnModal([](QWidget& dialog) {
        QCOMPARE(dialog.windowTitle(), QString("Structure for Partials 1 & 2"));
        // Pictures are numbered from 100, so asking for a QPushButton makes sure that 101 means
        // the Cancel button and not a picture.
        qobject_cast<QPushButton*>(dialog.findChild<QPushButton*>("101"))->click();
    });
    const std::uint8_t upper = tone[kToneStructure12];
    Click(window, 301);
    QCOMPARE(tone[kToneStructure12], upper);
    QVERIFY(rig.TakeSent().empty());
}

// Space on the picture opens the choice, Enter on a focused picture takes it,
// and the picture's name follows the structure.
void ToneEditWindowTest::TheStructureIsChosenFromTheKeyboardAndNamed() {
    EditorRig rig;
    PartialClipboard clipboard;
    ToneRecord& tone = rig.memory.toneTemps[kArea];
    tone[kToneStructure34] = 0;
    ToneEditWindow window(&rig.frame, rig.memory, rig.link, rig.state, clipboard, kArea);
    auto* lower = window.findChild<StructureControl*>("302");
    // The spoken name counts from 1 like the picture names, so the stored 0 reads as 1.
    QCOMPARE(lower->accessibleName(), QString("Structure of partials 3 and 4: 1"));
    QVERIFY(lower->focusPolicy() & Qt::TabFocus);
    OnModal([](QWidget& dialog) {
        // Picture 104 stands for the stored value 4, which is named 5; both numbers are checked
        // again after the dialog has closed.
        auto* picture = dialog.findChild<StructureControl*>("104");
        QCOMPARE(picture->accessibleName(), QString("Structure of partials 3 and 4: 5"));
        picture->setFocus();
        QTest::keyClick(picture, Qt::Key_Return);
    });
    QTest::keyClick(lower, Qt::Key_Space);
    QCOMPARE(tone[kToneStructure34], std::uint8_t(4));
    QCOMPARE(lower->accessibleName(), QString("Structure of partials 3 and 4: 5"));
}

// As a maximised frame shows it: the graphs take most of the room, nothing
// overlaps, and back at its own size the window is as designed.
void ToneEditWindowTest::AGrownWindowGivesItsRoomToTheGraphs() {
    EditorRig rig;
    PartialClipboard clipboard;
    // Bit 2 marks this tone as unread, so that the window shows its notice and the notice's place
    // can be checked after growing.
    rig.link.unreadToneTemps = 1u << kArea;
    ToneEditWindow window(&rig.frame, rig.memory, rig.link, rig.state, clipboard, kArea);
    rig.frame.show();
    window.show();
    const QSize design = window.size();
    // Remembers the place of every direct child, for the comparison once the window is back at its
    // first size.
    QMap<QWidget*, QRect> designed;
    for (QWidget* child : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        designed.insert(child, child->geometry());
    }
    const auto at = [&](const char* id) { return window.findChild<QWidget*>(id)->geometry(); };
    const QRect tva = at("1601");
    const QRect picture = at("301");

    window.resize(design * 2);
    const QRect grownTva = at("1601");
    // At least 1.9 times the old width in whole numbers: a graph 100 wide must reach 190 in a
    // window twice as wide, which leaves a little for gaps.
    QVERIFY2(grownTva.width() >= 19 * tva.width() / 10,
             qPrintable(QString::number(grownTva.width())));
    // More than double, because the graphs also take height that other controls do not use.
    QVERIFY(grownTva.height() > 2 * tva.height());
    QVERIFY(at("301").height() > picture.height());
    const double shape = double(at("301").width()) / at("301").height();
    // The structure picture grows but keeps its proportions to within 5 per cent.
    QVERIFY(qAbs(shape / (double(picture.width()) / picture.height()) - 1) < 0.05);
    // Graphs of one partial stay apart and above its block, the last inside the window.
    for (int p = 0; p < 4; ++p) {
        const QRect pitch = at(qPrintable(QString::number(1501 + p)));
        const QRect amp = at(qPrintable(QString::number(1601 + p)));
        const QRect filter = at(qPrintable(QString::number(1701 + p)));
        // From top to bottom a partial has its slider, then the pitch, amplitude and filter
        // graphs, then the wave button of its block. bottom is the last row inside, so the strict
        // comparison rules out a shared row.
        QVERIFY(pitch.bottom() < amp.top() && amp.bottom() < filter.top());
        QVERIFY(filter.bottom() < at(qPrintable(QString::number(1101 + p))).top());
        QVERIFY(at(qPrintable(QString::number(701 + p))).bottom() < pitch.top());
    }
    QVERIFY(window.rect().contains(at("3407")));
    QCOMPARE(window.findChild<QWidget*>("unreadNotice")->geometry().right(), window.width() - 1);

    // Every child must return to the exact pixel, so positions may not be worked out from the
    // grown ones, where rounding would creep in.
    window.resize(design);
    for (auto it = designed.cbegin(); it != designed.cend(); ++it) {
        QCOMPARE(it.key()->geometry(), it.value());
    }
}

void ToneEditWindowTest::ANewStructureRecaptionsOnlyItsPairsButtons() {
    EditorRig rig;
    PartialClipboard clipboard;
    ToneRecord& tone = rig.memory.toneTemps[kArea];
    tone[kToneStructure12] = 0;
    tone[kToneStructure34] = 0;
    for (int p = 0; p < 4; ++p) {
        // Byte 4 holds the waveform, where 0 is square, and byte 5 the PCM wave. Which of the two
        // a button shows depends on the structure, so a changed caption tells that it was worked
        // out again.
        Partial(tone, p)[4] = 0;
        Partial(tone, p)[5] = 30;
    }
    ToneEditWindow window(&rig.frame, rig.memory, rig.link, rig.state, clipboard, kArea);
    // Behind the window's back: partials 3 and 4 turn PCM without a re-caption.
    tone[kToneStructure34] = 8;
    window.StructureChanged(0, 4); // S05: partial 2 becomes a PCM partial
    QCOMPARE(Text(window, 1101), QString("SQUARE"));
    QCOMPARE(Text(window, 1102), QString::fromLatin1(PcmWaveName(30).data()));
    // Partials 3 and 4 already have a PCM structure in memory, yet their captions are still the
    // old ones: a change to the first pair leaves the second pair's buttons alone.
    QCOMPARE(Text(window, 1103), QString("SQUARE"));
    QCOMPARE(Text(window, 1104), QString("SQUARE"));
    // With -1 the second pair is captioned from the structure byte in memory, which is 8, while
    // the picture keeps showing 0.
    window.StructureChanged(1, -1);
    QCOMPARE(Text(window, 1103), QString::fromLatin1(PcmWaveName(30).data()));
    QCOMPARE(window.findChild<StructureControl*>("302")->Structure(), 0);
}

void ToneEditWindowTest::PcmWaveDialogSendsEachChoiceAndCancelRestoresAll() {
    EditorRig rig;
    PartialClipboard clipboard;
    ToneRecord& tone = rig.memory.toneTemps[kArea];
    // With this structure on both pairs all four partials play PCM waves, so the dialog can be
    // switched to any of them.
    tone[kToneStructure12] = 8; // P P
    tone[kToneStructure34] = 8;
    // Waveform byte and wave byte of each partial. A waveform of 2 means bank 2, so 2 and 3 is
    // wave 131 counted from 0, while 1 and 29 is wave 29 in bank 1.
    const std::uint8_t original[4][2] = {{0, 10}, {2, 3}, {1, 29}, {0, 127}};
    for (int p = 0; p < 4; ++p) {
        Partial(tone, p)[4] = original[p][0];
        Partial(tone, p)[5] = original[p][1];
    }
    ToneEditWindow window(&rig.frame, rig.memory, rig.link, rig.state, clipboard, kArea);
    rig.TakeSent();
    OnModal([&](QWidget& dialog) {
        QCOMPARE(dialog.windowTitle(), QString("Select PCM Wave"));
        QCOMPARE(rig.state.helpContext, 784u);
        auto* list = dialog.findChild<QListWidget*>("101");
        QCOMPARE(list->count(), 256);
        // Opened from button 1103, so partial 3 is chosen and its wave 29 selected. The list
        // starts in name order, which is why the row comes from PcmSortedPosition; the text counts
        // the wave from 1.
        QVERIFY(dialog.findChild<QRadioButton*>("203")->isChecked());
        QVERIFY(dialog.findChild<QCheckBox*>("301")->isChecked());
        QCOMPARE(list->currentRow(), PcmSortedPosition(29));
        QCOMPARE(Text(dialog, 401), QString("Bank: 1  Number: 30"));

        list->setCurrentItem(list->findItems("Jam 34  LP", Qt::MatchExactly).value(0));
        QCOMPARE(Partial(tone, 2)[4], std::uint8_t(2));
        QCOMPARE(Partial(tone, 2)[5], std::uint8_t(127));
        QCOMPARE(Text(dialog, 401), QString("Bank: 2  Number: 128"));
        auto sent = rig.TakeDataSets();
        QCOMPARE(sent.size(), 1u);
        // A choice sends waveform and wave together, as two bytes from offset 4, because the bank
        // and the number mean one wave only as a pair.
        QCOMPARE(sent[0].address, PartialAddress(kArea, 2, 4));
        QCOMPARE(sent[0].data, (Bytes{2, 127}));

        // Wave order keeps the same wave selected; nothing is sent.
        dialog.findChild<QCheckBox*>("301")->click();
        QCOMPARE(list->item(0)->text(), QString::fromLatin1(PcmWaveName(0).data()));
        QCOMPARE(list->currentRow(), 255);
        dialog.findChild<QRadioButton*>("202")->click();
        // Switching to partial 2 selects its own wave, bank 2 number 3 from 0, so row 128 + 3. In
        // wave order the row is the wave's index.
        QCOMPARE(list->currentRow(), 131);
        QVERIFY(rig.TakeSent().empty());
        // The choice is made for a second partial, so that Cancel has to restore more than the one
        // the dialog was opened for.
        list->setCurrentRow(5); // a bank 1 wave on partial 2, whose byte 4 was 2
        QCOMPARE(Partial(tone, 1)[4], std::uint8_t(0));
        QCOMPARE(Partial(tone, 1)[5], std::uint8_t(5));
        rig.TakeSent();
        dialog.findChild<QPushButton*>("2")->click();
    });
    Click(window, 1103);
    for (int p = 0; p < 4; ++p) {
        QCOMPARE(Partial(tone, p)[4], original[p][0]);
        QCOMPARE(Partial(tone, p)[5], original[p][1]);
    }
    const auto sent = rig.TakeDataSets();
    // Cancel sends both bytes of all four partials in order, including the two whose bytes had not
    // changed.
    QCOMPARE(sent.size(), 4u);
    for (int p = 0; p < 4; ++p) {
        QCOMPARE(sent[p].address, PartialAddress(kArea, p, 4));
        QCOMPARE(sent[p].data, (Bytes{original[p][0], original[p][1]}));
    }
    QCOMPARE(rig.state.helpContext, 528u);
    QCOMPARE(Text(window, 1103), QString::fromLatin1(PcmWaveName(29).data()));
}

void ToneEditWindowTest::PcmWaveDialogKeepsTheChoiceOnOk() {
    EditorRig rig;
    PartialClipboard clipboard;
    ToneRecord& tone = rig.memory.toneTemps[kArea];
    tone[kToneStructure12] = 2; // P S
    Partial(tone, 0)[4] = 0;
    Partial(tone, 0)[5] = 0;
    ToneEditWindow window(&rig.frame, rig.memory, rig.link, rig.state, clipboard, kArea);
    OnModal([&](QWidget& dialog) {
        QVERIFY(dialog.findChild<QRadioButton*>("201")->isChecked());
        dialog.findChild<QListWidget*>("101")->setCurrentRow(PcmSortedPosition(200));
        // The wave went out when it was chosen. Dropping that message here lets the check after
        // the dialog show that OK sends nothing more.
        rig.TakeSent();
        dialog.findChild<QPushButton*>("1")->click();
    });
    Click(window, 1101);
    QCOMPARE(PcmWaveIndex(Partial(std::as_const(tone), 0)), 200);
    QVERIFY(rig.TakeSent().empty());
    QCOMPARE(Text(window, 1101), QString::fromLatin1(PcmWaveName(200).data()));
    // Wave 200 lies in bank 2, so byte 5 holds 200 - 128 = 72.
    QCOMPARE(rig.InstrumentByte(PartialAddress(kArea, 0, 5)), std::uint8_t(200 - 128));
}

void ToneEditWindowTest::PasteBeforeCopySendsNothing() {
    EditorRig rig;
    PartialClipboard clipboard;
    ToneEditWindow window(&rig.frame, rig.memory, rig.link, rig.state, clipboard, kArea);
    const ToneRecord before = rig.memory.toneTemps[kArea];
    rig.TakeSent();
    // Paste counts as handled even with an empty clipboard; it just does nothing. 8104 lies behind
    // the last copy command, 8103, and is refused.
    QVERIFY(window.EditorCommand(8202));
    QVERIFY(rig.TakeSent().empty());
    QCOMPARE(rig.memory.toneTemps[kArea], before);
    QVERIFY(!window.EditorCommand(8104));
}

void ToneEditWindowTest::ACopiedPartialIsPastedIntoAnotherTone() {
    EditorRig rig;
    PartialClipboard clipboard;
    ToneRecord& first = rig.memory.toneTemps[0];
    for (int j = 0; j < kPartialRecordSize; ++j) {
        // Each byte holds its own offset, so a partial pasted one byte off or cut short would not
        // match.
        Partial(first, 1)[j] = static_cast<std::uint8_t>(j);
    }
    const ToneRecord copied = first;
    {
        // This window is gone before the next one opens, so the copied partial must live in the
        // clipboard and not in the window.
        ToneEditWindow window(&rig.frame, rig.memory, rig.link, rig.state, clipboard, 0);
        rig.TakeSent();
        QVERIFY(window.EditorCommand(8101));
        QVERIFY(rig.TakeSent().empty());
    }
    ToneEditWindow window(&rig.frame, rig.memory, rig.link, rig.state, clipboard, kArea);
    // Makes partial 4 current, because the upper grid is later read to show that the pasted bytes
    // have arrived on screen.
    Click(window, 404);
    rig.TakeSent();
    QVERIFY(window.EditorCommand(8203));
    ToneRecord& target = rig.memory.toneTemps[kArea];
    QVERIFY(std::ranges::equal(Partial(target, 3), Partial(copied, 1)));
    const auto sent = rig.TakeDataSets();
    QVERIFY(!sent.empty());
    // The whole tone goes out first, then the ten bytes of the name, which the refresh of the name
    // field sends again.
    QCOMPARE(sent.size(), 2u);
    QCOMPARE(sent[0].address, ToneTempAddress(kArea, 0));
    QCOMPARE(sent[0].data, Bytes(target.begin(), target.end()));
    QCOMPARE(sent[1].data, Bytes(target.begin(), target.begin() + 10));
    const ToneParameter& level0 = ToneParameterTable()[4];
    QCOMPARE(Text(window, 1401 + 4),
             QString::fromStdString(FormatParameter(level0, Partial(target, 3)[level0.offset])));
    QCOMPARE(rig.InstrumentByte(PartialAddress(kArea, 3, 57)), std::uint8_t(57));
}

void ToneEditWindowTest::MutationSendsTheToneAndEveryControlShowsIt() {
    EditorRig rig;
    PartialClipboard clipboard;
    ToneEditWindow window(&rig.frame, rig.memory, rig.link, rig.state, clipboard, kArea);
    // Selects the parameter at offset 21, so that the sliders can be held against that byte of
    // each partial after the mutation.
    Click(window, 2105); // LFO Dep
    rig.TakeSent();
    QVERIFY(window.EditorCommand(8300));
    const ToneRecord& tone = rig.memory.toneTemps[kArea];
    QCOMPARE(window.findChild<QLineEdit*>("201")->text(), QString("mutation"));
    const auto sent = rig.TakeDataSets();
    QVERIFY(!sent.empty());
    // The whole tone, then the name edit's one block of the refresh; nothing else.
    QCOMPARE(sent.size(), 2u);
    QCOMPARE(sent[0].address, ToneTempAddress(kArea, 0));
    QCOMPARE(sent[0].data, Bytes(tone.begin(), tone.end()));
    QCOMPARE(sent[1].address, ToneTempAddress(kArea, 0));
    QCOMPARE(sent[1].data, (Bytes{'m', 'u', 't', 'a', 't', 'i', 'o', 'n', ' ', ' '}));
    QCOMPARE(window.findChild<StructureControl*>("301")->Structure(), int(tone[10]));
    QCOMPARE(window.findChild<StructureControl*>("302")->Structure(), int(tone[11]));
    for (int p = 0; p < 4; ++p) {
        const std::string_view caption = WaveformCaption(tone, p);
        QCOMPARE(Text(window, 1101 + p), QString::fromLatin1(caption.data(), caption.size()));
        // Bit p of the mute byte belongs to partial p + 1, and a set bit shows as a ticked box.
        QCOMPARE(window.findChild<QCheckBox*>(QString::number(1001 + p))->isChecked(),
                 bool(tone[12] & (1 << p)));
        QCOMPARE(Slider(window, p)->value(), int(Partial(tone, p)[21]));
        for (int k = 0; k < 7; ++k) {
            const ToneParameter& entry = ToneParameterTable()[44 + k];
            QCOMPARE(Text(window, 3101 + 100 * p + k), QString::fromStdString(FormatParameter(
                                                           entry, Partial(tone, p)[entry.offset])));
        }
    }
    for (int i = 0; i < kUpperParameterCount; ++i) {
        const ToneParameter& entry = ToneParameterTable()[i];
        QCOMPARE(Text(window, 1401 + i),
                 QString::fromStdString(FormatParameter(entry, Partial(tone, 0)[entry.offset])));
    }
}

void ToneEditWindowTest::TheEditMenuSitsBehindHelpWhileTheWindowExists() {
    EditorRig rig;
    PartialClipboard clipboard;
    // A plain QMainWindow is enough, because the window adds its menus to the menu bar of whatever
    // main window it sits in.
    QMainWindow main;
    const QStringList frameMenus{"&File",   "&System", "&Tone",    "T&imbre ", "&Patch",
                                 "&Window", "T&ools",  "Histor&y", "&Help"};
    for (const QString& title : frameMenus) {
        main.menuBar()->addMenu(title);
    }
    auto* client = new QWidget(&main);
    main.setCentralWidget(client);
    // Built on the heap so that the test can delete it and watch its menus leave the bar.
    auto* window = new ToneEditWindow(client, rig.memory, rig.link, rig.state, clipboard, kArea);
    QList<QAction*> bar = main.menuBar()->actions();
    QStringList titles;
    for (QAction* item : bar) {
        titles << item->text();
    }
    QCOMPARE(titles, frameMenus + QStringList({"&Edit", "&Design"}));
    QStringList toolTexts;
    QList<int> toolIds;
    for (QAction* item : bar[10]->menu()->actions()) {
        toolTexts << item->text();
        toolIds << item->data().toInt();
    }
    QCOMPARE(toolTexts, QStringList({"&Morph...", "&Hill Climber...", "&Blend...",
                                     "Nudge 10 % &Toward", "Nudge 10 % &Away", "Mutate &Options...",
                                     "Parameter &Sets...", "Re&nder..."}));
    // The two Nudge entries open submenus and carry no command of their own; an empty value reads
    // as 0.
    QCOMPARE(toolIds, QList<int>({8400, 8403, 8405, 0, 0, 8401, 8404, 8402}));
    for (const auto& [item, first, last] :
         {std::tuple{3, "Toward Part &1 8500", "Toward Part &8 8507"},
          std::tuple{4, "Away from Part &1 8510", "Away from Part &8 8517"}}) {
        QStringList nudges;
        for (QAction* part : bar[10]->menu()->actions()[item]->menu()->actions()) {
            // A nudge id is 8500 or 8510 plus the part's index. The window's own part 3 is left
            // out, so seven entries remain while the first and last ids stay the same.
            nudges << part->text() + " " + QString::number(part->data().toInt());
        }
        QCOMPARE(nudges.size(), 7); // every part but the window's own
        QCOMPARE(nudges.front(), QString(first));
        QCOMPARE(nudges.back(), QString(last));
        QVERIFY(!nudges.join(' ').contains(QString("Part &%1").arg(kArea + 1)));
    }
    QMenu* edit = bar[9]->menu();
    QStringList items;
    std::vector<int> ids;
    for (QAction* item : edit->actions()) {
        items << item->text();
        // Submenu titles add a text but no id, which is why eleven texts stand against nine ids.
        if (item->menu()) {
            for (QAction* sub : item->menu()->actions()) {
                items << sub->text();
                ids.push_back(sub->data().toInt());
            }
        } else {
            ids.push_back(item->data().toInt());
        }
    }
    QCOMPARE(items, (QStringList{"&Copy From", "Partial 1", "Partial 2", "Partial 3", "Partial 4",
                                 "&Paste To", "Partial 1", "Partial 2", "Partial 3", "Partial 4",
                                 "&Mutate"}));
    QCOMPARE(ids, (std::vector<int>{8100, 8101, 8102, 8103, 8200, 8201, 8202, 8203, 8300}));
    delete window;
    // The list is fetched anew, since the old one still holds actions that went away with the
    // window.
    bar = main.menuBar()->actions();
    QCOMPARE(bar.size(), frameMenus.size());
    QCOMPARE(bar.last()->text(), QString("&Help"));
}

void ToneEditWindowTest::MorphOkKeepsTheBlendAndRefreshesTheWindow() {
    EditorRig rig;
    PartialClipboard clipboard;
    ToneEditWindow window(&rig.frame, rig.memory, rig.link, rig.state, clipboard, kArea);
    ToneRecord& b = rig.memory.toneTemps[5];
    // XOR with 7 can never give the same value back, so the morph has something to change: 50
    // would become 53.
    Partial(b, 0)[11] = static_cast<std::uint8_t>(Partial(rig.memory.toneTemps[kArea], 0)[11] ^ 7);
    const std::uint8_t wanted = Partial(b, 0)[11];
    OnModal([](QWidget& dialog) {
        // The list leaves out the window's own part, so part 6 stands in row 4 and not in row 5.
        dialog.findChild<QListWidget*>("morphSource")->setCurrentRow(4); // "PART 6 TONE"
        dialog.findChild<QSlider*>("morphFader")->setValue(1000);
        qobject_cast<QDialog*>(&dialog)->accept();
    });
    QVERIFY(window.EditorCommand(8400));
    QCOMPARE(Partial(rig.memory.toneTemps[kArea], 0)[11], wanted);
    // Memory, slider and instrument are checked one after another, as the blend has to reach all
    // three.
    QCOMPARE(Slider(window, 0)->value(), int(wanted));
    QCOMPARE(rig.InstrumentByte(PartialAddress(kArea, 0, 11)), wanted);
}

void ToneEditWindowTest::MutateOptionsHoldTheMutationBack() {
    EditorRig rig;
    PartialClipboard clipboard;
    ToneEditWindow window(&rig.frame, rig.memory, rig.link, rig.state, clipboard, kArea);
    const ToneRecord before = rig.memory.toneTemps[kArea];
    OnModal([](QWidget& dialog) {
        // An amount of 0 must leave the sound untouched, but the mutation still runs and renames
        // the tone, padded with blanks to ten bytes.
        dialog.findChild<QSpinBox*>("mutateAmount")->setValue(0);
        qobject_cast<QDialog*>(&dialog)->accept();
    });
    QVERIFY(window.EditorCommand(8401));
    // The options from the first command must still hold when the mutation runs as a command of
    // its own.
    QVERIFY(window.EditorCommand(8300));
    const ToneRecord& after = rig.memory.toneTemps[kArea];
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(after.data()), kToneNameLength),
             QByteArray("mutation  "));
    QVERIFY(
        std::equal(after.begin() + kToneNameLength, after.end(), before.begin() + kToneNameLength));
}

void ToneEditWindowTest::TheFramesEditCommandsReachTheOpenToneWindow() {
    ShellRig rig;
    QVERIFY(rig.StartUp());
    MainFrame& frame = rig.Frame();
    // Counted before an editor is open, so that the two added menus can be found at this index and
    // seen to go again.
    const qsizetype barItems = frame.menuBar()->actions().size();
    SynthMemory& memory = rig.session->memory;
    for (int j = 0; j < kPartialRecordSize; ++j) {
        // Falling values from 100 down to 43, so the first and last byte of the partial can be
        // told apart on the instrument later.
        Partial(memory.toneTemps[2], 1)[j] = static_cast<std::uint8_t>(100 - j);
    }
    const ToneRecord source = memory.toneTemps[2];

    // 4000 plus the area opens a tone, so 4002 is part 3.
    frame.Command(4002);
    auto* window = dynamic_cast<ToneEditWindow*>(frame.Editor());
    QVERIFY(window);
    QCOMPARE(window->Area(), 2);
    QCOMPARE(frame.windowTitle(), QString("Varnock - Part 3"));
    QCOMPARE(frame.menuBar()->actions().size(), barItems + 2);
    QCOMPARE(frame.menuBar()->actions().value(barItems - 1)->text(), QString("&Help"));
    QCOMPARE(frame.menuBar()->actions().value(barItems)->text(), QString("&Edit"));
    frame.Command(8101);

    // Another part's tone: its own window, still one "&Edit" menu.
    frame.Command(4000);
    // Returns to the event loop once, so that the first editor is really gone before the menus are
    // counted.
    QTest::qWait(0);
    window = dynamic_cast<ToneEditWindow*>(frame.Editor());
    QVERIFY(window);
    QCOMPARE(window->Area(), 0);
    // Taken before the paste, since Compare has to bring back exactly these bytes.
    const ToneRecord opened = memory.toneTemps[0];
    QCOMPARE(frame.menuBar()->actions().size(), barItems + 2);
    QMenu* edit = frame.menuBar()->actions().value(barItems)->menu();
    QVERIFY(edit);
    // The second entry of the menu is Paste To, and its fourth entry carries the id that is then
    // given to the frame.
    QAction* pasteTo4 = edit->actions().value(1)->menu()->actions().value(3);
    QCOMPARE(pasteTo4->data().toInt(), 8203);
    frame.Command(8203);
    QVERIFY(std::ranges::equal(Partial(memory.toneTemps[0], 3), Partial(source, 1)));
    QCOMPARE(rig.InstrumentByte(PartialAddress(0, 3, 0)), std::uint8_t(100));
    // The last byte of the partial, at offset 57, was filled with 100 - 57 = 43.
    QCOMPARE(rig.InstrumentByte(PartialAddress(0, 3, 57)), std::uint8_t(43));

    // Compare exchanges the tone with the one the window started from.
    frame.Command(1005); // &Compare
    QCOMPARE(memory.toneTemps[0], opened);
    QCOMPARE(rig.InstrumentByte(PartialAddress(0, 3, 57)), Partial(opened, 3)[57]);

    frame.Command(2000);
    QTest::qWait(0); // the frame deletes the old editor once its command has returned
    // Leaving for another editor takes both menus away, so the bar is back at its first count.
    QVERIFY(!dynamic_cast<ToneEditWindow*>(frame.Editor()));
    QCOMPARE(frame.menuBar()->actions().size(), barItems);
    QVERIFY(rig.prompter.Prompts().empty());
}

// The mode test writes part 1's tone reference, which makes the instrument
// reload tone area 1 and drop what was edited in it.
void ToneEditWindowTest::ACancelledModeBoxKeepsTheEditOnInstrumentAndScreen() {
    ShellRig rig;
    QVERIFY(rig.StartUp());
    MainFrame& frame = rig.Frame();
    frame.Command(4000);
    QTest::qWait(0);
    auto* window = dynamic_cast<ToneEditWindow*>(frame.Editor());
    QVERIFY(window);
    // The name and a slider are edited, because they reach the tone by different controls and both
    // have to survive.
    window->findChild<QLineEdit*>("201")->setText(QStringLiteral("Renamed"));
    Slider(*window, 0)->triggerAction(QAbstractSlider::SliderToMaximum);
    const ToneRecord edited = rig.session->memory.toneTemps[0];
    QCOMPARE(Partial(edited, 0)[11], std::uint8_t(100));

    // The answer has to be ready before the command, which asks its question while it runs.
    rig.prompter.Answer(PromptButton::Cancel);
    frame.Command(5000); // &Patch, with the instrument in Multi-Timbral mode
    QCOMPARE(rig.prompter.Prompts().size(), std::size_t{1});
    // The same pointer as before: Cancel keeps this very window open and does not build it anew.
    QCOMPARE(frame.Editor(), window);
    QCOMPARE(rig.session->memory.toneTemps[0], edited);
    // Three bytes of the name, and byte 11 of partial 1 behind the 14 common bytes, which is the
    // slider's value. They are read from the instrument, where a reload of the tone would have
    // replaced them.
    for (int offset : {0, 6, 9, 14 + 11}) {
        QCOMPARE(rig.InstrumentByte(ToneTempAddress(0, offset)), edited[offset]);
    }
    QCOMPARE(window->findChild<QLineEdit*>("201")->text(), QString("Renamed"));
    QCOMPARE(Slider(*window, 0)->value(), 100);
    QCOMPARE(Text(*window, 801), QString("100"));
}

QTEST_MAIN(ToneEditWindowTest)
#include "ToneEditWindowTest.moc"
