#include <QCheckBox>
#include <QKeyEvent>
#include <QMenu>
#include <QTest>

#include "core/synth/PcmWaveNames.h"
#include "gui/controls/EnvModeButton.h"
#include "gui/controls/ModeCombo.h"
#include "gui/controls/MuteCheckbox.h"
#include "gui/controls/NameEdit.h"
#include "gui/controls/ToneButton.h"
#include "gui/controls/ValueStatic.h"
#include "gui/state/EditorWindow.h"
#include "gui/state/FrameCommand.h"
#include "gui/toneedit/ParamNameStatic.h"
#include "gui/toneedit/SingleSelect.h"
#include "gui/toneedit/WaveOrPcmButton.h"
#include "tests/support/gui/EditorRig.h"
#include "tests/support/gui/SliderCase.h"

using namespace varnock;
using namespace varnock::testsupport;

namespace {

// Stands for the tone edit window: what the tone editor's controls told it.
struct ToneWindowCalls {
    // The connection names no receiver object, so it lasts as long as the label. The lambda holds
    // this collector's address, and the collector therefore has to outlive the controls it listens
    // to; the test declares it first for that.
    void Listen(ParamNameStatic& label) {
        QObject::connect(&label, &ParamNameStatic::Selected,
                         [this](int id) { calls.push_back("SelectParameter " + Num(id)); });
    }
    void Listen(SingleSelect& title) {
        QObject::connect(&title, &SingleSelect::Selected,
                         [this](int p) { calls.push_back("SelectPartial " + Num(p)); });
    }
    static QString Num(int n) { return QString::number(n); }
    QStringList calls;
};

// Stands for the main frame: records the commands its editor's controls post.
struct CommandFrame : QWidget {
    // The type is compared before the cast because static_cast checks nothing at run time. Other
    // events still go to QWidget, which needs them for showing, focus and child handling;
    // returning true marks the command as handled.
    bool event(QEvent* e) override {
        if (e->type() != FrameCommandEvent::kType) {
            return QWidget::event(e);
        }
        commands.push_back(static_cast<FrameCommandEvent*>(e)->command);
        return true;
    }
    std::vector<int> commands;
};

// The least an EditorWindow needs to serve as a button's parent between it and the frame.
// RefreshAll does nothing, so button texts change through the button's own Refresh.
struct PlainEditor : EditorWindow {
    PlainEditor(QWidget* frame, ProgramState& state) : EditorWindow(frame, state, 512) {}
    void RefreshAll() override {}
};

// The length is passed because a name field has no terminator: a full ten-letter tone name runs
// straight up to the structure byte.
QString NameText(const std::uint8_t* at, int length) {
    return QString::fromLatin1(reinterpret_cast<const char*>(at), length);
}

// Flattens a menu to strings so that order, separators, mnemonics and command numbers are compared
// at once: the action "&Edit Tone" with data 4001 becomes "&Edit Tone 4001".
QStringList MenuItems(QMenu& menu) {
    QStringList items;
    for (QAction* action : menu.actions()) {
        items << (action->isSeparator() ? QString("-")
                                        : action->text() + " " + action->data().toString());
    }
    return items;
}

} // namespace

// Qt Test runs the private slots in the order declared. A slot whose name ends in _data is not a
// test itself; it fills the table for the slot of the same name, which then runs once for each
// row.
class BoundControlsTest : public QObject {
    Q_OBJECT

  private slots:
    void ValueTextsShowTheStoredByte_data();
    void ValueTextsShowTheStoredByte();
    void KindStaticTakesItsFormatWithoutShowingIt();
    void MuteCheckboxFlipsItsBitAndSendsTheByte();
    void EnvModeButtonSwitchesAndSends();
    void WaveButtonFlipsTheSynthWaveformKeepingTheBank();
    void WaveButtonOfAPcmPartialAsksTheToneWindow();
    void ClickableTextsSelectOnTheToneWindow();
    void NameEditShowsTheNameWithoutFillingSpaces();
    void NameEditSendsThePaddedNameOnEveryKeystroke();
    void NameEditTakesPrintableAsciiOnly();
    void NameEditSilencesTheKeyboardWhileFocused();
    void NameEditMovesTheFocusOnTabAndEnter();
    void ModeListStoresAndSendsTheIndexPicked();
    void ModeListShowsNothingForAByteBeyondIt();
    void ToneButtonNamesItsAreaWithTrailingSpaces();
    void ToneButtonLeftClickPostsSelectToneToTheFrame();
    void ToneButtonMenuFollowsTheMode_data();
    void ToneButtonMenuFollowsTheMode();
};

// Rows sit at the edges of each format. A note is byte plus offset in semitones from C1: 61 + 12 =
// 73, six octaves and one semitone up, gives C#7. A bias byte uses 64 to switch from "<" to ">"
// and the rest as semitones above A1, so 63 reaches C7. Several tune bytes share one text, hence
// the neighbours 5/6 and 31/32 on either side of a change. A byte past the assign list shows "?".
void BoundControlsTest::ValueTextsShowTheStoredByte_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("byte");
    QTest::addColumn<QString>("text");

    const struct {
        const char* kind;
        int offset;
        int byte;
        const char* text;
    } cases[] = {
        {"note", 12, 0, "C2"},       {"note", 12, 61, "C#7"},     {"note", 0, 0, "C1"},
        {"tune", 0, 0, "428"},       {"tune", 0, 5, "428"},       {"tune", 0, 6, "429"},
        {"tune", 0, 26, "433"},      {"tune", 0, 31, "433"},      {"tune", 0, 32, "434"},
        {"tune", 0, 64, "440"},      {"tune", 0, 127, "453"},     {"number", 1, 0, "1"},
        {"number", 1, 7, "8"},       {"number", -24, 0, "-24"},   {"number", -24, 24, "0"},
        {"number", -50, 100, "50"},  {"number", 0, 100, "100"},   {"bias", 0, 0, "<A1"},
        {"bias", 0, 63, "<C7"},      {"bias", 0, 64, ">A1"},      {"bias", 0, 127, ">C7"},
        {"offon", 0, 0, "Off"},      {"offon", 0, 1, "On"},       {"assign", 0, 0, "1/last"},
        {"assign", 0, 3, "m/first"}, {"keyfollow", 0, 0, "-1"},   {"keyfollow", 0, 16, "s2"},
        {"assign", 0, 4, "?"},       {"keyfollow", 0, 1, "-1/2"},
    };
    // The kind and the text are C strings here; QTestData turns them into the QString the columns
    // were declared with.
    for (const auto& c : cases) {
        QTest::addRow("%s %d of %d", c.kind, c.byte, c.offset)
            << c.kind << c.offset << c.byte << c.text;
    }
}

void BoundControlsTest::ValueTextsShowTheStoredByte() {
    QFETCH(QString, kind);
    QFETCH(int, offset);
    QFETCH(int, byte);
    QFETCH(QString, text);

    QWidget window;
    std::unique_ptr<ValueStatic> display;
    if (kind == "note") {
        display = std::make_unique<NoteStatic>(&window, 301, offset, "sp");
    } else if (kind == "tune") {
        display = std::make_unique<TuneStatic>(&window, 601, "000");
    } else if (kind == "number") {
        display = std::make_unique<NumberStatic>(&window, 200, offset, "000");
    } else if (kind == "bias") {
        display = std::make_unique<BiasPointStatic>(&window, 801, "b1");
    } else if (kind == "offon") {
        display = std::make_unique<OffOnStatic>(&window, 505, "L5");
    } else if (kind == "assign") {
        display = std::make_unique<AssignModeStatic>(&window, 504, "L4");
    } else {
        // Whatever kind was not matched above lands here, so a misspelt kind in the table would be
        // tested as a key follow text.
        display = std::make_unique<KeyFollowStatic>(&window, 802, "k2");
    }
    // The constructor's placeholder has to differ from the expected text; otherwise the final
    // comparison would pass even if SetByte showed nothing.
    QVERIFY(display->text() != text);
    std::uint8_t stored = static_cast<std::uint8_t>(byte);
    display->SetByte(&stored);
    QCOMPARE(display->text(), text);
}

// One display is switched between formats and bytes. SetFormat leaves the old text in place and
// Refresh draws the new one, so a caller that changes the format has to refresh afterwards.
void BoundControlsTest::KindStaticTakesItsFormatWithoutShowingIt() {
    QWidget window;
    KindStatic display(&window, 801, "v1");
    std::uint8_t bias = 64;
    std::uint8_t coarse = 24;
    display.SetFormat(DisplayKind::BiasPoint, &bias, 0);
    QCOMPARE(display.text(), QString("v1"));
    display.Refresh();
    QCOMPARE(display.text(), QString(">A1"));
    // With offset 0 the byte 24 is two octaves above C1, hence C3; as a number with offset -12 the
    // same byte reads 12.
    display.SetFormat(DisplayKind::Note, &coarse, 0);
    display.Refresh();
    QCOMPARE(display.text(), QString("C3"));
    display.SetFormat(DisplayKind::Number, &coarse, -12);
    display.Refresh();
    QCOMPARE(display.text(), QString("12"));
    // 24 and 64 lie outside the key follow and off/on lists. Such a byte is shown as "?" rather
    // than used as an index past the list.
    display.SetFormat(DisplayKind::KeyFollow, &coarse, 0);
    display.Refresh();
    QCOMPARE(display.text(), QString("?"));
    display.SetFormat(DisplayKind::OffOn, &bias, 0);
    display.Refresh();
    QCOMPARE(display.text(), QString("?"));
}

// Two checkboxes share one byte, with the last constructor argument as bit number. From 0b0101,
// bit 1 is clear and bit 2 is set, so a set bit shows as checked.
void BoundControlsTest::MuteCheckboxFlipsItsBitAndSendsTheByte() {
    EditorRig rig;
    std::uint8_t& mute = rig.memory.toneTemps[0][kTonePartialMute];
    mute = 0b0101;
    const SynthAddress address = ToneTempAddress(0, kTonePartialMute);
    MuteCheckbox partial2(&rig.frame, 1402, "2", rig.link, address, &mute, 1);
    MuteCheckbox partial3(&rig.frame, 1403, "3", rig.link, address, &mute, 2);
    QVERIFY(!partial2.isChecked());
    QVERIFY(partial3.isChecked());
    QVERIFY(rig.TakeSent().empty());

    // The first click sets bit 1 and gives 0b0111; the second clears bit 2 and gives 0b0011. The
    // second result still holds the first change, so a checkbox has to work from the shared byte
    // as it is now, not from a copy made at construction.
    partial2.click();
    QCOMPARE(int(mute), 0b0111);
    QVERIFY(partial2.isChecked());
    partial3.click();
    QCOMPARE(int(mute), 0b0011);
    QVERIFY(!partial3.isChecked());
    const auto sent = rig.TakeDataSets();
    QCOMPARE(sent.size(), 2u);
    QCOMPARE(sent[0].address, address);
    QCOMPARE(sent[0].data, Bytes{0b0111});
    QCOMPARE(sent[1].data, Bytes{0b0011});
    QCOMPARE(int(rig.InstrumentByte(address)), 0b0011);
}

// A click toggles the byte from 0 to 1 and the text with it, and sends the new value as a single
// data set.
void BoundControlsTest::EnvModeButtonSwitchesAndSends() {
    EditorRig rig;
    std::uint8_t& mode = rig.memory.toneTemps[1][kToneEnvMode];
    mode = 0;
    const SynthAddress address = ToneTempAddress(1, kToneEnvMode);
    EnvModeButton button(&rig.frame, 1301, rig.link, address, &mode);
    QCOMPARE(button.text(), QString("Normal"));
    button.click();
    QCOMPARE(button.text(), QString("No sustain"));
    QCOMPARE(int(mode), 1);
    const auto sent = rig.TakeDataSets();
    QCOMPARE(sent.size(), 1u);
    QCOMPARE(sent[0].address, address);
    QCOMPARE(sent[0].data, Bytes{1});
}

// The button's low bit picks the shape and the next bit is the bank. 2 (binary 10) becomes 3 and
// then 2 again; writing plain 0 or 1 would show the right shape but drop the bank.
void BoundControlsTest::WaveButtonFlipsTheSynthWaveformKeepingTheBank() {
    EditorRig rig;
    ToneRecord& tone = rig.memory.toneTemps[0];
    tone[kToneStructure12] = 0; // structure 1: no PCM partial
    Partial(tone, 1)[kPartialWaveform] = 2;
    const SynthAddress address = PartialAddress(0, 1, kPartialWaveform);
    WaveOrPcmButton button(&rig.frame, 1102, rig.link, address, tone, 1);
    QCOMPARE(button.text(), QString("SQUARE"));
    button.click();
    QCOMPARE(button.text(), QString("SAWTOOTH"));
    QCOMPARE(int(Partial(tone, 1)[kPartialWaveform]), 3);
    button.click();
    QCOMPARE(int(Partial(tone, 1)[kPartialWaveform]), 2);
    const auto sent = rig.TakeDataSets();
    QCOMPARE(sent.size(), 2u);
    QCOMPARE(sent[0].address, address);
    QCOMPARE(sent[0].data, Bytes{3});
    QCOMPARE(sent[1].data, Bytes{2});
}

// In a PCM partial the same button names a wave instead. Waveform byte 2 adds 128 to the wave
// number, so wave 5 is looked up as 133 and wave 9 as 137. The click raises a signal and leaves
// the choice to the receiver.
void BoundControlsTest::WaveButtonOfAPcmPartialAsksTheToneWindow() {
    EditorRig rig;
    ToneRecord& tone = rig.memory.toneTemps[0];
    tone[kToneStructure34] = 2; // structure 3: the pair's first partial plays PCM
    Partial(tone, 2)[kPartialWaveform] = 2;
    Partial(tone, 2)[kPartialPcmWave] = 5;
    WaveOrPcmButton button(&rig.frame, 1103, rig.link, PartialAddress(0, 2, kPartialWaveform), tone,
                           2);
    QCOMPARE(button.text(), QString::fromLatin1(PcmWaveName(128 + 5).data()));
    // The window's wave choice picks wave 9; the button shows it once the choice returns.
    std::vector<int> asked;
    // The lambda runs directly inside the emit, so the wave byte is already 9 when control returns
    // to the button and it renews its text.
    QObject::connect(&button, &WaveOrPcmButton::PcmWaveWanted, [&](int p) {
        asked.push_back(p);
        Partial(tone, 2)[kPartialPcmWave] = 9;
    });
    button.click();
    QCOMPARE(asked, std::vector<int>{2});
    QCOMPARE(button.text(), QString::fromLatin1(PcmWaveName(128 + 9).data()));
    // The waveform byte must stay at 2, unlike on a synth partial, and the button itself sends
    // nothing: storing and sending the choice is up to whoever answers the signal.
    QCOMPARE(int(Partial(tone, 2)[kPartialWaveform]), 2);
    QVERIFY(rig.TakeSent().empty());
}

// The label reports its own control id, 1214, while the title reports its last constructor
// argument, 2, and not its id 1502. The right click comes last and adds no entry, which shows that
// the left button alone selects.
void BoundControlsTest::ClickableTextsSelectOnTheToneWindow() {
    ToneWindowCalls window;
    QWidget editor;
    ParamNameStatic label(&editor, 1214, "TVA-Env Time 2");
    SingleSelect title(&editor, 1502, "3", 2);
    window.Listen(label);
    window.Listen(title);
    QTest::mouseClick(&label, Qt::LeftButton);
    QTest::mouseClick(&title, Qt::LeftButton);
    QTest::mouseClick(&label, Qt::RightButton);
    QCOMPARE(window.calls, (QStringList{"SelectParameter 1214", "SelectPartial 2"}));
}

// The stored field is padded with spaces to its full length. The edit strips them for display, as
// they would otherwise use up maxLength and leave no room to type.
void BoundControlsTest::NameEditShowsTheNameWithoutFillingSpaces() {
    EditorRig rig;
    std::uint8_t* name = &rig.memory.patchTemp[kPatchName];
    SetName(name, "Strings", kPatchNameLength);
    NameEdit edit(&rig.frame, 101, rig.link, rig.state, 0x030415, name, kPatchNameLength);
    QCOMPARE(edit.text(), QString("Strings"));
    QCOMPARE(edit.maxLength(), kPatchNameLength);

    // Refresh sends the name once, even when the text stays as it is.
    rig.TakeSent();
    edit.Refresh();
    const auto sent = rig.TakeDataSets();
    QCOMPARE(sent.size(), 1u);
    QCOMPARE(sent[0].address, SynthAddress{0x030415});
    // What goes out is the whole padded field and not the stripped text, so a shorter name also
    // overwrites the tail of a longer one in the instrument.
    QCOMPARE(NameText(sent[0].data.data(), int(sent[0].data.size())), QString("Strings         "));
}

// Four letters give four messages, each with the complete ten-byte name rather than the one
// changed letter: first "H" with nine spaces, last "Horn" with six.
void BoundControlsTest::NameEditSendsThePaddedNameOnEveryKeystroke() {
    EditorRig rig;
    std::uint8_t* name = &rig.memory.toneTemps[1][kToneName];
    SetName(name, "", kToneNameLength);
    const int structure = rig.memory.toneTemps[1][kToneStructure12];
    const SynthAddress address = ToneTempAddress(1, kToneName);
    NameEdit edit(&rig.frame, 101, rig.link, rig.state, address, name, kToneNameLength);
    // Drops whatever building the edit sent, so that the count below covers the keystrokes alone.
    rig.TakeSent();

    QTest::keyClicks(&edit, "Horn");
    const auto sent = rig.TakeDataSets();
    QCOMPARE(sent.size(), 4u);
    QCOMPARE(NameText(sent[0].data.data(), 10), QString("H         "));
    QCOMPARE(NameText(sent[3].data.data(), 10), QString("Horn      "));
    for (const auto& set : sent) {
        QCOMPARE(set.address, address);
    }
    QCOMPARE(NameText(name, kToneNameLength), QString("Horn      "));

    // After "Horn" six places are left, so "ABCDEF" is taken and the other six letters are
    // refused.
    QTest::keyClicks(&edit, "ABCDEFGHIJKL");
    QCOMPARE(edit.text(), QString("HornABCDEF"));
    QCOMPARE(NameText(name, kToneNameLength), QString("HornABCDEF"));
    // The name never spills into the structure byte after it.
    QCOMPARE(int(rig.memory.toneTemps[1][kToneStructure12]), structure);
}

// Text can reach the edit by a key event or by insert, and both have to be filtered: name bytes
// must stay below 0x80 to fit a seven-bit MIDI data byte.
void BoundControlsTest::NameEditTakesPrintableAsciiOnly() {
    EditorRig rig;
    std::uint8_t* name = &rig.memory.patchTemp[kPatchName];
    SetName(name, "Pad", kPatchNameLength);
    NameEdit edit(&rig.frame, 101, rig.link, rig.state, 0x030415, name, kPatchNameLength);
    rig.TakeSent();
    // The event is built by hand to carry the accented letter as its text. It can live on the
    // stack because sendEvent delivers at once and takes no ownership.
    QKeyEvent accented(QEvent::KeyPress, Qt::Key_Eacute, Qt::NoModifier,
                       QString::fromUtf8("\xC3\xA9"));
    QApplication::sendEvent(&edit, &accented);
    // The whole insertion is refused, not trimmed: the text stays "Pad" and does not become
    // "PadCaf".
    edit.insert(QString::fromUtf8("Caf\xC3\xA9"));
    QCOMPARE(edit.text(), QString("Pad"));
    QVERIFY(rig.TakeSent().empty());
    for (int i = 0; i < kPatchNameLength; ++i) {
        QVERIFY(name[i] < 0x80);
    }
}

// The piano stays silent while the edit holds the focus, also while its
// window is inactive under a dialog or a pop-up covers it, and plays (as far
// as the strip is shown) once the focus is elsewhere.
void BoundControlsTest::NameEditSilencesTheKeyboardWhileFocused() {
    // IsOn needs both the strip to be shown and no name edit in focus. The pass with false makes
    // sure that losing the focus restores the shown state instead of simply switching the keyboard
    // on.
    for (const bool shown : {true, false}) {
        EditorRig rig;
        rig.state.keyboardEnabled.SetShown(shown);
        const auto on = [&rig] { return rig.state.keyboardEnabled.IsOn(); };
        // Both edits are made with new because the frame owns its children and the name edit is
        // deleted halfway through the test.
        auto* other = new QLineEdit(&rig.frame);
        auto* edit = new NameEdit(&rig.frame, 101, rig.link, rig.state, 0x030415,
                                  &rig.memory.patchTemp[kPatchName], kPatchNameLength);
        QWidget dialog;
        rig.frame.show();
        dialog.show();
        // The window system activates windows asynchronously, so the focus checks would race
        // without the wait.
        const auto activate = [](QWidget* window) {
            window->activateWindow();
            return QTest::qWaitFor([window] { return window->isActiveWindow(); });
        };
        QVERIFY(activate(&rig.frame));

        edit->setFocus();
        QVERIFY(edit->hasFocus());
        QCOMPARE(on(), false);
        other->setFocus();
        QCOMPARE(on(), shown);

        // Activating the dialog takes the focus events away from the edit although it remains its
        // window's focus widget. Treating that as the end of editing would let the piano play in
        // the meantime.
        edit->setFocus();
        QVERIFY(activate(&dialog));
        QCOMPARE(on(), false);
        QVERIFY(activate(&rig.frame));
        QVERIFY(edit->hasFocus());
        QCOMPARE(on(), false);

        // Opening a pop-up also sends a focus-out, but one that ends with the pop-up; the keyboard
        // must be off both while it is open and after it closes.
        QMenu popup;
        popup.addAction("x");
        popup.popup(edit->mapToGlobal(QPoint()));
        QVERIFY(QTest::qWaitFor([&popup] { return popup.isVisible(); }));
        QCOMPARE(on(), false);
        popup.close();
        QCOMPARE(on(), false);

        // Moved on while the window was inactive: nothing tells the edit but
        // the window coming back.
        QVERIFY(activate(&dialog));
        other->setFocus();
        QVERIFY(activate(&rig.frame));
        QVERIFY(other->hasFocus());
        QCOMPARE(on(), shown);

        // An editor switch destroys the edit while it has the focus.
        edit->setFocus();
        QCOMPARE(on(), false);
        // The destructor has to give the keyboard back itself, since no later event can reach the
        // edit. Deleting it also removes it from the frame's children, so the frame does not
        // delete it again.
        delete edit;
        QCOMPARE(on(), shown);
    }
}

// Qt's default tab order follows creation, so the edit has to be created between its two
// neighbours. Return moves on just as Tab does.
void BoundControlsTest::NameEditMovesTheFocusOnTabAndEnter() {
    EditorRig rig;
    auto* before = new QLineEdit(&rig.frame);
    auto* edit = new NameEdit(&rig.frame, 101, rig.link, rig.state, 0x030415,
                              &rig.memory.patchTemp[kPatchName], kPatchNameLength);
    auto* after = new QLineEdit(&rig.frame);
    rig.frame.show();
    QVERIFY(QTest::qWaitForWindowActive(&rig.frame));

    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Return);
    QVERIFY(after->hasFocus());
    // The focus has moved on by now and must be put back before each key, or the next check would
    // pass without the edit having handled anything.
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Tab);
    QVERIFY(after->hasFocus());
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Backtab, Qt::ShiftModifier);
    QVERIFY(before->hasFocus());
}

// The entry's index is the value stored and sent: "DELAY2" is entry 6, and the Down key then leads
// to 7.
void BoundControlsTest::ModeListStoresAndSendsTheIndexPicked() {
    EditorRig rig;
    // The byte and the address given to the control must name the same place: systemArea[1] is
    // 0x100001.
    std::uint8_t& reverb = rig.memory.systemArea[1];
    reverb = 0;
    ModeCombo list(&rig.frame, 400, rig.link, 0x100001, &reverb, WordList::ReverbMode);
    QCOMPARE(list.count(), 9);
    QCOMPARE(list.currentText(), QString("SMALL ROOM"));
    QVERIFY(rig.TakeSent().empty());

    // setCurrentIndex does not emit activated, which Qt keeps for choices by the user, so the test
    // emits it to stand for the mouse.
    list.setCurrentIndex(list.findText("DELAY2"));
    emit list.activated(list.currentIndex());
    QCOMPARE(int(reverb), 6);
    auto sent = rig.TakeDataSets();
    QCOMPARE(sent.size(), 1u);
    QCOMPARE(sent[0].address, SynthAddress{0x100001});
    QCOMPARE(sent[0].data, Bytes{6});
    QCOMPARE(int(rig.InstrumentByte(0x100001)), 6);

    // The keyboard picks as the mouse does.
    list.setFocus();
    QTest::keyClick(&list, Qt::Key_Down);
    QCOMPARE(int(reverb), 7);
    QCOMPARE(rig.TakeDataSets().size(), 1u);

    // Refresh goes the other way, from byte to list, and must not send, or data just received
    // would be echoed back.
    reverb = 2;
    list.Refresh();
    QCOMPARE(list.currentText(), QString("MEDIUM HALL"));
    QVERIFY(rig.TakeSent().empty());
}

// Three entries cover 0 to 2, so byte 3 selects nothing. The byte is neither clamped nor sent;
// showing a control must not alter data.
void BoundControlsTest::ModeListShowsNothingForAByteBeyondIt() {
    EditorRig rig;
    std::uint8_t keyMode = 3;
    ModeCombo list(&rig.frame, 1101, rig.link, 0x030400, &keyMode, WordList::KeyMode);
    QCOMPARE(list.count(), 3);
    QCOMPARE(list.currentIndex(), -1);
    QCOMPARE(int(keyMode), 3);
    QVERIFY(rig.TakeSent().empty());
}

// The button copies the name into its text and does not follow the memory, so the old name stays
// until Refresh. Unlike NameEdit it keeps the filling spaces, giving ten characters.
void BoundControlsTest::ToneButtonNamesItsAreaWithTrailingSpaces() {
    EditorRig rig;
    SetName(&rig.memory.toneTemps[4][kToneName], "Horn", kToneNameLength);
    ToneButton button(&rig.frame, 805, rig.link, rig.memory, 4, "Tone5");
    QCOMPARE(button.text(), QString("Horn      "));
    SetName(&rig.memory.toneTemps[4][kToneName], "Brass 1", kToneNameLength);
    QCOMPARE(button.text(), QString("Horn      "));
    button.Refresh();
    QCOMPARE(button.text(), QString("Brass 1   "));
    QVERIFY(rig.TakeSent().empty());
}

// The command is posted rather than sent, so the click handler has returned before the frame acts
// on it. That is why the list is empty until the posted events are delivered. The number is 6100
// plus the button's index, here 1.
void BoundControlsTest::ToneButtonLeftClickPostsSelectToneToTheFrame() {
    EditorRig rig;
    CommandFrame frame;
    auto* editor = new PlainEditor(&frame, rig.state);
    auto* lower = new ToneButton(editor, 400, rig.link, rig.memory, 1);
    QTest::mouseClick(lower, Qt::LeftButton);
    QVERIFY(frame.commands.empty());
    QCoreApplication::sendPostedEvents();
    QCOMPARE(frame.commands, std::vector<int>{6101});
}

// Command numbers are a base plus the index: index 4 gives 6104 and 4004, index 1 gives 6101 and
// 4001. Timbre entries appear in multi-timbral mode only.
void BoundControlsTest::ToneButtonMenuFollowsTheMode_data() {
    QTest::addColumn<bool>("multiTimbral");
    QTest::addColumn<int>("index");
    QTest::addColumn<QStringList>("items");
    QTest::newRow("multi-timbral, part 5") << true << 4 << QStringList{"&Select Tone 6104",
                                                                       "&Edit Tone 4004",
                                                                       "Select &Timbre 6204",
                                                                       "E&dit Timbre 3004",
                                                                       "-",
                                                                       "S&ave Tone 10004",
                                                                       "Sa&ve Timbre 10104"};
    QTest::newRow("performance, lower tone")
        << false << 1
        << QStringList{"&Select Tone 6101", "&Edit Tone 4001", "-", "S&ave Tone 10001"};
}

void BoundControlsTest::ToneButtonMenuFollowsTheMode() {
    QFETCH(bool, multiTimbral);
    QFETCH(int, index);
    QFETCH(QStringList, items);
    EditorRig rig(multiTimbral ? SynthMode::MultiTimbral : SynthMode::Performance);
    CommandFrame frame;
    auto* editor = new PlainEditor(&frame, rig.state);
    auto* button = new ToneButton(editor, 801 + index, rig.link, rig.memory, index);
    // The menu is a child of the frame but owned by the unique_ptr. It is declared after the frame
    // and so destroyed first, which detaches it; the frame would otherwise delete it a second
    // time.
    const std::unique_ptr<QMenu> menu = button->MakePopupMenu();
    QCOMPARE(MenuItems(*menu), items);
    QCOMPARE(menu->parent(), &frame);
    // Asked anew on every right click: after the instrument switched, the menu follows.
    rig.SwitchInstrument(multiTimbral ? SynthMode::Performance : SynthMode::MultiTimbral);
    // The sizes include the separator: three actions and one make 4, six and one make 7.
    QCOMPARE(button->MakePopupMenu()->actions().size(), multiTimbral ? 4 : 7);
}

// The macro supplies main and the QApplication that widgets need. The moc output is included
// because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(BoundControlsTest)
#include "BoundControlsTest.moc"
