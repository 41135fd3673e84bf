/*
 * Drives the dialogs that store a patch, a timbre or a tone into a memory slot, and checks what a
 * store leaves behind. The tests with an EditorRig build a dialog directly, pick a row in list
 * 101, press OK, then compare the messages sent, the bytes in the instrument and the program's own
 * copy of names and references. The tests with a ShellRig go through the frame's command numbers
 * instead and look at captions, prompts and the status line. Program memory and instrument must
 * agree before a store, which is why test data is mostly written through Edit.
 */
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QStatusBar>
#include <QTest>

#include <cstring>
#include <functional>
#include <memory>

#include "core/midi/RequestData.h"
#include "core/midi/SysExMessage.h"
#include "core/synth/MemoryMap.h"
#include "gui/app/MainFrame.h"
#include "gui/dialogs/SavePatchDialog.h"
#include "gui/dialogs/SaveTimbreDialog.h"
#include "gui/dialogs/SaveToneDialog.h"
#include "gui/editors/PatchWindow.h"
#include "gui/editors/TimbreWindow.h"
#include "gui/widgets/DialogUnits.h"
#include "tests/support/gui/EditorRig.h"
#include "tests/support/gui/ShellRig.h"

using namespace varnock;
using namespace varnock::testsupport;

namespace {

// Puts bytes into the image and into the instrument alike, as an edit does.
void Edit(EditorRig& rig, SynthAddress address, std::uint8_t* image, const char* bytes, int size) {
    std::memcpy(image, bytes, static_cast<std::size_t>(size));
    // The change goes out over the link like a real edit, so the sent messages are dropped
    // afterwards; left there, they would turn up in the next Sent() and break its comparison.
    SendData(rig.link, address, image, size);
    rig.TakeSent();
}

// The first two bytes of a part's timbre are its tone group and tone number. The rest of the
// record keeps its values, so a later comparison of the whole record still covers real data.
void SetPartTone(EditorRig& rig, int part, std::uint8_t group, std::uint8_t number) {
    const char ref[] = {static_cast<char>(group), static_cast<char>(number)};
    Edit(rig, TimbreTempAddress(part), rig.memory.partTimbres[part].bytes.data(), ref, 2);
}

Bytes InstrumentBytes(EditorRig& rig, SynthAddress start, int count) {
    // Address bytes in a SysEx message hold seven bits, so adding k to the packed number could run
    // past 0x7F into an address that can't be sent. Stepping is therefore left to OffsetAddress.
    Bytes bytes;
    for (int k = 0; k < count; ++k) {
        bytes.push_back(rig.InstrumentByte(OffsetAddress(start, static_cast<std::uint32_t>(k))));
    }
    return bytes;
}

// Controls carry their number as object name, so id 101 is found as "101". The result is null if
// the dialog has no list of that number, and callers use it unchecked, so the id must exist.
QListWidget* List(QWidget* dialog, int id) {
    return dialog->findChild<QListWidget*>(QString::number(id));
}

QPushButton* Button(QWidget* dialog, int id) {
    return dialog->findChild<QPushButton*>(QString::number(id));
}

// Has to run before a row is chosen, because OK is expected to be disabled until then. A failed
// QCOMPARE or QVERIFY returns from this helper alone; the failure is recorded, but the calling
// test carries on.
void CheckButtons(QWidget* dialog) {
    QCOMPARE(Button(dialog, 1)->text(), QString("&OK"));
    QVERIFY(!Button(dialog, 1)->isEnabled());
    QCOMPARE(Button(dialog, 2)->text(), QString("&Cancel"));
    QVERIFY(Button(dialog, 2)->isDefault());
    QCOMPARE(Button(dialog, 241)->text(), QString("&Help"));
}

// The rectangle is x, y, width and height in dialog units, not pixels. The conversion is built
// from the dialog itself, so the expected pixels come from the same widget as the measured ones.
void CheckPlace(QWidget* dialog, int id, QRect units) {
    const DialogUnits du(dialog);
    QCOMPARE(List(dialog, id)->geometry(),
             du.Rect(units.x(), units.y(), units.width(), units.height()));
}

// Address in hex, data in decimal: address 0x400300 with bytes 64 and 0 reads "400300:64,0". The
// data must have at least two bytes, which Sent checks before it calls this.
QString DataText(const DataSetSent& set) {
    return QString::number(set.address, 16) + ":" + QString::number(set.data.at(0)) + "," +
           QString::number(set.data.at(1));
}

// A store asks for the slot's old record first and reads it back after:
// "request <address>".
QString RequestText(SynthAddress address) {
    return "request " + QString::number(address, 16);
}

// Turns the messages sent since the last call into readable lines, in sending order. Reading also
// empties the log, so a second call starts from nothing.
QStringList Sent(EditorRig& rig) {
    QStringList sent;
    for (const Bytes& message : rig.TakeSent()) {
        if (message.size() == SysExMessage::kRequestLength && message[4] == SysExMessage::kRQ1) {
            // Bytes 5 to 7 are the address, highest first: 0x40, 0x03, 0x00 become 0x400300.
            sent << RequestText(
                static_cast<SynthAddress>(message[5] << 16 | message[6] << 8 | message[7]));
            continue;
        }
        const DataSetSent set = ParseDataSet(message);
        if (!set.wellFormed || set.data.size() != 2) {
            // One bad message replaces the whole list, so the comparison in the test fails with a
            // clear word and DataText never reads a missing byte.
            return {"malformed"};
        }
        sent << DataText(set);
    }
    return sent;
}

QStringList Lines(const QListWidget* list) {
    QStringList lines;
    for (int i = 0; i < list->count(); ++i) {
        lines << list->item(i)->text();
    }
    return lines;
}

} // namespace

// Qt Test runs the private slots as separate tests. They build their own rigs, so a slot stored in
// one test is not seen by the next.
class StoreDialogsTest : public QObject {
    Q_OBJECT

  private slots:
    void SavePatchStoresThePatchIntoTheChosenSlot();
    void SaveTimbreStoresThePartWhoseRadioIsTicked();
    void SaveToneStoresTheToneAndShowsWhoPlaysTheSlot();
    void ReferencesLeaveOutPatchesWithoutThePatchArea();
    void EnterAndCancelCloseWithoutStoring();
    void FrameCommandsOpenTheStoreDialogs();
    void FinishedStoresAreConfirmedOnTheStatusLine();
    void AStoreAsksOnceBeforeOverwritingUntilToldNotTo();
    void CaptionsAndLinesKeepTheNamesFillingBlanks();
};

// Stores into row 64 and follows the patch through the messages, the summary in program memory,
// the instrument's record and the list of a newly opened dialog.
void StoreDialogsTest::SavePatchStoresThePatchIntoTheChosenSlot() {
    EditorRig rig(SynthMode::Performance);
    // With the question left on, pressing OK would ask before overwriting instead of storing
    // straight away.
    rig.state.askBeforeOverwrite = false;
    Edit(rig, kPatchTempStart + kPatchName, rig.memory.patchTemp.data() + kPatchName,
         "Stored Patch    ", kPatchNameLength);
    // A value that differs from the dialog's own 848, so the check after the block can tell that
    // closing the dialog puts the former context back. The inner block is there to destroy the
    // dialog before that check.
    rig.state.helpContext = 576;
    {
        SavePatchDialog dialog(&rig.frame, rig.state, rig.memory, rig.link, "Stored Patch");
        QCOMPARE(dialog.objectName(), QString("D_SAVEPATCH"));
        QCOMPARE(dialog.windowTitle(), QString("Save Patch 'Stored Patch'"));
        QCOMPARE(rig.state.helpContext, 848u);
        CheckButtons(&dialog);
        CheckPlace(&dialog, 101, {10, 10, 144, 166});
        QListWidget* slotList = List(&dialog, 101);
        QCOMPARE(slotList->count(), 128);
        const QString first = QString::fromLatin1(rig.memory.patchSummaries[0].name.data());
        QCOMPARE(slotList->item(0)->text(), "(A11 - 1)  " + first);
        QCOMPARE(first.size(), 16);

        // The 128 slots are numbered as two groups of eight banks of eight, so row 64 is the first
        // of the second group: B11 - 65.
        slotList->setCurrentRow(64);
        QVERIFY(Button(&dialog, 1)->isEnabled());
        QTest::mouseClick(Button(&dialog, 1), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }
    QCOMPARE(rig.state.helpContext, 576u);
    // No patch data travels here. The middle message names slot 64, and the instrument copies its
    // own temporary patch, which the byte comparison below confirms. That is why the name had to
    // be edited in the instrument as well as in the image.
    QCOMPARE(Sent(rig), (QStringList{RequestText(PatchMemoryAddress(64)), "400300:64,0",
                                     RequestText(PatchMemoryAddress(64))}));
    // The program's list of patches has to follow the store by itself, since the dialogs take
    // their lines and references from it.
    const PatchSummary& summary = rig.memory.patchSummaries[64];
    QCOMPARE(QString(summary.name.data()), QString("Stored Patch    "));
    QVERIFY(std::equal(summary.toneRefs.begin(), summary.toneRefs.end(),
                       rig.memory.patchTemp.begin() + kPatchToneRefs));
    QCOMPARE(InstrumentBytes(rig, PatchMemoryAddress(64), kPatchRecordSize),
             Bytes(rig.memory.patchTemp.begin(), rig.memory.patchTemp.end()));

    // The text "x" goes into the caption alone; the line for row 64 must come from the summary the
    // first dialog updated.
    SavePatchDialog again(&rig.frame, rig.state, rig.memory, rig.link, "x");
    QCOMPARE(List(&again, 101)->item(64)->text(), QString("(B11 - 65)  Stored Patch    "));
}

// Opens the dialog on part index 2, then ticks another part, so the store must follow the radio
// button and not the part given at the start.
void StoreDialogsTest::SaveTimbreStoresThePartWhoseRadioIsTicked() {
    EditorRig rig;
    rig.state.askBeforeOverwrite = false;
    SetInternalToneName(rig.memory.toneNames, 20, "Third Part");
    SetPartTone(rig, 2, kGroupI, 20);
    SetPartTone(rig, 5, kGroupB, 7);
    const QString sixth = QString::fromLatin1(ToneName(rig.memory.toneNames, kGroupB, 7).data());
    // A timbre slot has no name of its own. Its line shows the name of the tone it refers to, here
    // internal tone 20, "Third Part".
    rig.memory.timbreMemory[1] = {kGroupI, 20};
    {
        SaveTimbreDialog dialog(&rig.frame, rig.state, rig.memory, rig.link, 2);
        QCOMPARE(dialog.objectName(), QString("D_SAVETIMBRE"));
        QCOMPARE(dialog.windowTitle(), QString("Save Timbre 'Third Part'"));
        QCOMPARE(rig.state.helpContext, 832u);
        CheckButtons(&dialog);
        CheckPlace(&dialog, 101, {52, 10, 102, 166});
        QCOMPARE(dialog.findChild<QGroupBox*>("200")->title(), QString("Part"));
        QCOMPARE(List(&dialog, 101)->count(), 128);
        QCOMPARE(List(&dialog, 101)->item(1)->text(), QString("(A12 - 2)  Third Part"));
        for (int q = 0; q < 8; ++q) {
            // Radio ids run from 201 for part index 0 to 208 for part index 7, while the labels
            // count from 1.
            auto* radio = dialog.findChild<QRadioButton*>(QString::number(201 + q));
            QCOMPARE(radio->text(), QString::number(q + 1));
            QCOMPARE(radio->isChecked(), q == 2);
        }

        // Id 206 is part index 5, which plays tone 7 of group B, so the caption has to change to
        // that tone's name.
        QTest::mouseClick(dialog.findChild<QRadioButton*>("206"), Qt::LeftButton);
        QCOMPARE(dialog.windowTitle(), "Save Timbre '" + sixth + "'");
        QCOMPARE(dialog.CheckedPart(), 5);
        List(&dialog, 101)->setCurrentRow(9);
        QTest::mouseClick(Button(&dialog, 1), Qt::LeftButton);
    }
    // The store address ends in twice the part index: part 5 gives 0x0a. The data bytes then name
    // slot 9.
    QCOMPARE(Sent(rig), (QStringList{RequestText(TimbreMemoryAddress(9)), "40010a:9,0",
                                     RequestText(TimbreMemoryAddress(9))}));
    QCOMPARE(rig.memory.timbreMemory[9].toneGroup, std::uint8_t(kGroupB));
    QCOMPARE(rig.memory.timbreMemory[9].toneNumber, std::uint8_t(7));
    QCOMPARE(InstrumentBytes(rig, TimbreMemoryAddress(9), kPartTimbreSize),
             Bytes(rig.memory.partTimbres[5].bytes.begin(), rig.memory.partTimbres[5].bytes.end()));

    SaveTimbreDialog again(&rig.frame, rig.state, rig.memory, rig.link, 0);
    // Row 9 is the second slot of the second bank: 9 / 8 = 1 and 9 % 8 = 1, both counted from 1,
    // give A22.
    QCOMPARE(List(&again, 101)->item(9)->text(), "(A22 - 10)  " + sixth);
}

// A name shows all its stored characters, the blanks that fill its field
// included: "mutation  " reads differently from "mutation".
void StoreDialogsTest::CaptionsAndLinesKeepTheNamesFillingBlanks() {
    EditorRig rig;
    // Blanks on both sides, so trimming at either end would show.
    SetInternalToneName(rig.memory.toneNames, 20, "  Pad     ");
    SetPartTone(rig, 1, kGroupI, 20);
    rig.memory.timbreMemory[3] = {kGroupI, 20};
    Edit(rig, ToneTempAddress(3, kToneName), rig.memory.toneTemps[3].data() + kToneName,
         "mutation  ", kToneNameLength);
    // Written to the program's copy alone, as this test reads the dialog's list and stores
    // nothing.
    std::memcpy(rig.memory.patchSummaries[5].name.data(), "Brass Duo       ", kPatchNameLength);

    SaveTimbreDialog timbre(&rig.frame, rig.state, rig.memory, rig.link, 1);
    QCOMPARE(timbre.windowTitle(), QString("Save Timbre '  Pad     '"));
    QCOMPARE(List(&timbre, 101)->item(3)->text(), QString("(A14 - 4)  "
                                                          "  Pad     "));
    // Goes to part index 3 and back to 1, so the caption is also checked after a radio click has
    // rebuilt it, not just as the dialog first set it.
    QTest::mouseClick(timbre.findChild<QRadioButton*>("204"), Qt::LeftButton);
    QTest::mouseClick(timbre.findChild<QRadioButton*>("202"), Qt::LeftButton);
    QCOMPARE(timbre.windowTitle(), QString("Save Timbre '  Pad     '"));

    // The two names come from different places: the caption from the temporary tone of part index
    // 3, the list line from the table of tone names.
    SaveToneDialog tone(&rig.frame, rig.state, rig.memory, rig.link, 3);
    QCOMPARE(tone.windowTitle(), QString("Save Tone 'mutation  '"));
    QCOMPARE(List(&tone, 101)->item(20)->text(), QString("(i21)  "
                                                         "  Pad     "));

    SavePatchDialog patch(&rig.frame, rig.state, rig.memory, rig.link, "Typed ");
    QCOMPARE(patch.windowTitle(), QString("Save Patch 'Typed '"));
    QCOMPARE(List(&patch, 101)->item(5)->text(), QString("(A16 - 6)  Brass Duo       "));
}

// Besides the store itself, this follows list 102, which shows the timbres and patches that refer
// to the chosen tone slot and would sound different after the store.
void StoreDialogsTest::SaveToneStoresTheToneAndShowsWhoPlaysTheSlot() {
    EditorRig rig;
    rig.state.askBeforeOverwrite = false;
    Edit(rig, ToneTempAddress(2, kToneName), rig.memory.toneTemps[2].data() + kToneName,
         "Stored One", kToneNameLength);
    // Only the references made here point at i17.
    rig.memory.timbreMemory.fill({kGroupA, 16});
    // The number stays 16 but the groups differ from I, so a search that compared numbers and
    // forgot the group would list these patches too.
    for (PatchSummary& summary : rig.memory.patchSummaries) {
        summary.toneRefs = {kGroupB, 16, kGroupR, 16};
    }
    rig.memory.timbreMemory[100] = {kGroupI, 16};
    rig.memory.timbreMemory[4] = {kGroupA, 16};
    // The references are two pairs of group and number. Both name i17, so this patch must appear
    // twice, once marked L and once marked U.
    rig.memory.patchSummaries[7].toneRefs = {kGroupI, 16, kGroupI, 16};
    std::memcpy(rig.memory.patchSummaries[7].name.data(), "Twice On i17    ", kPatchNameLength);
    {
        SaveToneDialog dialog(&rig.frame, rig.state, rig.memory, rig.link, 2);
        QCOMPARE(dialog.objectName(), QString("D_SAVETONE"));
        QCOMPARE(dialog.windowTitle(), QString("Save Tone 'Stored One'"));
        QCOMPARE(rig.state.helpContext, 800u);
        CheckButtons(&dialog);
        CheckPlace(&dialog, 101, {6, 8, 90, 148});
        CheckPlace(&dialog, 102, {104, 16, 130, 130});
        QListWidget* slotList = List(&dialog, 101);
        QListWidget* references = List(&dialog, 102);
        QCOMPARE(slotList->count(), 64);
        const QString name = QString::fromLatin1(ToneName(rig.memory.toneNames, kGroupI, 0).data());
        QCOMPARE(slotList->item(0)->text(), "(i01)  " + name);
        QCOMPARE(references->count(), 0);

        slotList->setCurrentRow(16);
        // Timbres come before patches. Slot 100 reads B55 - 101: 100 - 64 = 36, 36 / 8 = 4 and 36
        // % 8 = 4, both counted from 1.
        QCOMPARE(Lines(references),
                 (QStringList{"Timbre B55 - 101", "Patch Twice On i17     (A18 - 8) L",
                              "Patch Twice On i17     (A18 - 8) U"}));
        QVERIFY(Button(&dialog, 1)->isEnabled());
        // Nothing refers to number 40, so the lines of the previous row must go. OK stays enabled,
        // because a slot nobody plays can be stored to as well.
        slotList->setCurrentRow(40);
        QCOMPARE(references->count(), 0);
        QVERIFY(Button(&dialog, 1)->isEnabled());
        slotList->setCurrentRow(16);
        QTest::mouseClick(Button(&dialog, 1), Qt::LeftButton);
    }
    QCOMPARE(Sent(rig), (QStringList{RequestText(ToneMemoryAddress(16)), "400004:16,0",
                                     RequestText(ToneMemoryAddress(16))}));
    // Internal tones start at entry 128 of the name table, so i17 is entry 144.
    QCOMPARE(QString(rig.memory.toneNames[128 + 16].data()), QString("Stored One"));
    QCOMPARE(InstrumentBytes(rig, ToneMemoryAddress(16), kToneRecordSize),
             Bytes(rig.memory.toneTemps[2].begin(), rig.memory.toneTemps[2].end()));

    SaveToneDialog again(&rig.frame, rig.state, rig.memory, rig.link, 0);
    QCOMPARE(List(&again, 101)->item(16)->text(), QString("(i17)  Stored One"));
}

// With the patch area marked absent, patch 0 still refers to i05 twice in program memory, yet the
// list may show timbres alone.
void StoreDialogsTest::ReferencesLeaveOutPatchesWithoutThePatchArea() {
    EditorRig rig;
    rig.link.patchAreaPresent = false;
    rig.memory.timbreMemory[0] = {kGroupI, 4};
    rig.memory.patchSummaries[0].toneRefs = {kGroupI, 4, kGroupI, 4};
    SaveToneDialog dialog(&rig.frame, rig.state, rig.memory, rig.link, 0);
    List(&dialog, 101)->setCurrentRow(4);
    QStringList timbres;
    // The expected lines are worked out from memory, because the rig's own timbres may refer to
    // i05 besides the one set above. For i = 100 this gives "Timbre B55 - 101".
    for (int i = 0; i < 128; ++i) {
        const TimbreRef& ref = rig.memory.timbreMemory[i];
        if (ref.toneGroup == kGroupI && ref.toneNumber == 4) {
            timbres << QString("Timbre %1%2%3 - %4")
                           .arg(i < 64 ? 'A' : 'B')
                           .arg(i % 64 / 8 + 1)
                           .arg(i % 8 + 1)
                           .arg(i + 1);
        }
    }
    QCOMPARE(Lines(List(&dialog, 102)), timbres);
    QCOMPARE(timbres.first(), QString("Timbre A11 - 1"));
}

// Six passes, three dialogs closed in two ways, with a fresh rig each time so that nothing carries
// over.
void StoreDialogsTest::EnterAndCancelCloseWithoutStoring() {
    using Make = std::function<std::unique_ptr<QDialog>(EditorRig&)>;
    const Make makers[] = {
        [](EditorRig& rig) {
            return std::make_unique<SavePatchDialog>(&rig.frame, rig.state, rig.memory, rig.link,
                                                     "Name");
        },
        [](EditorRig& rig) {
            return std::make_unique<SaveTimbreDialog>(&rig.frame, rig.state, rig.memory, rig.link,
                                                      4);
        },
        [](EditorRig& rig) {
            return std::make_unique<SaveToneDialog>(&rig.frame, rig.state, rig.memory, rig.link, 5);
        },
    };
    for (const Make& make : makers) {
        for (bool enter : {true, false}) {
            EditorRig rig;
            rig.frame.show();
            std::vector<std::string> told;
            rig.state.confirmDone = [&told](const std::string& text) { told.push_back(text); };
            // Copied before the dialog exists, so the comparison at the end also catches a change
            // made by opening it or by choosing a row.
            const SynthMemory before = rig.memory;
            std::unique_ptr<QDialog> dialog = make(rig);
            dialog->show();
            QListWidget* slotList = List(dialog.get(), 101);
            slotList->setCurrentRow(3);
            // The hardest case for Enter: a row is chosen, the list has the focus and OK is
            // enabled. The key must still reject the dialog, since Cancel is the default button.
            slotList->setFocus();
            QVERIFY(Button(dialog.get(), 1)->isEnabled());
            if (enter) {
                QTest::keyClick(slotList, Qt::Key_Return);
            } else {
                QTest::mouseClick(Button(dialog.get(), 2), Qt::LeftButton);
            }
            QVERIFY2(!dialog->isVisible(), qPrintable(dialog->objectName()));
            QCOMPARE(dialog->result(), int(QDialog::Rejected));
            QVERIFY(rig.TakeSent().empty());
            // The message must arrive exactly once, in both ways of closing.
            QCOMPARE(told, std::vector<std::string>{"Nothing stored"});
            QVERIFY(std::memcmp(&before, &rig.memory, sizeof before) == 0);
        }
    }
}

// The last digit of a command picks the part: 10002 is the tone of part index 2, 10106 the timbre
// of part index 6. Command 10108 takes the part shown in the open Timbre window.
void StoreDialogsTest::FrameCommandsOpenTheStoreDialogs() {
    ShellRig rig;
    QVERIFY(rig.StartUp());
    MainFrame& frame = rig.Frame();
    QStringList seen;
    // Notes the caption, and for a timbre the ticked part, then rejects the dialog so that nothing
    // is stored.
    const auto take = [&seen](QDialog* dialog) {
        seen << dialog->windowTitle();
        if (auto* timbre = dynamic_cast<SaveTimbreDialog*>(dialog)) {
            seen << QString::number(timbre->CheckedPart());
        }
        dialog->reject();
    };
    char name[kToneNameLength + 1];
    ToneTempName(rig.session->memory, 2, name);
    // Set up before the command, because the dialog is opened, handled and closed while Command
    // runs.
    WhenShown<SaveToneDialog>(take);
    frame.Command(10002);
    const std::string partTone(ToneName(rig.session->memory.toneNames,
                                        rig.session->memory.partTimbres[6].bytes[0],
                                        rig.session->memory.partTimbres[6].bytes[1]));
    WhenShown<SaveTimbreDialog>(take);
    frame.Command(10106);
    QCOMPARE(seen, (QStringList{QString("Save Tone '%1'").arg(QString(name)),
                                QString("Save Timbre '%1'").arg(QString(partTone.c_str())), "6"}));

    seen.clear();
    frame.Command(3003);
    // Gives the window's posted set-up a turn of the event loop before the window is used.
    QTest::qWait(0);
    auto* timbre = dynamic_cast<TimbreWindow*>(frame.Editor());
    QVERIFY(timbre);
    WhenShown<SaveTimbreDialog>(take);
    frame.Command(10108);
    // Entry 0 is the caption, entry 1 the part. value() yields an empty string if the dialog never
    // came up, so the test fails instead of reading past the end.
    QCOMPARE(seen.value(1), QString("3"));

    rig.SetInstrumentMode(SynthMode::Performance);
    frame.Command(5000);
    auto* patch = dynamic_cast<PatchWindow*>(frame.Editor());
    QVERIFY(patch);
    seen.clear();
    WhenShown<SavePatchDialog>(take);
    frame.Command(9001);
    // The caption must carry the name as it stands in the Patch window.
    QCOMPARE(seen, QStringList{"Save Patch '" + patch->TypedName() + "'"});
    QVERIFY(rig.prompter.Prompts().empty());
}

void StoreDialogsTest::FinishedStoresAreConfirmedOnTheStatusLine() {
    ShellRig rig;
    QVERIFY(rig.StartUp());
    rig.session->state.askBeforeOverwrite = false;
    MainFrame& frame = rig.Frame();
    // Makes a handler that stores into the given row. The row is captured by value because
    // storeInto has long returned when the handler runs.
    const auto storeInto = [](int row) {
        return [row](QDialog* dialog) {
            List(dialog, 101)->setCurrentRow(row);
            Button(dialog, 1)->click();
        };
    };
    WhenShown<SaveToneDialog>(storeInto(4));
    frame.Command(10002);
    QCOMPARE(frame.statusBar()->currentMessage(), QString("Stored tone to i05, verified"));
    QCOMPARE(frame.FindCommand(CommandId::kUndo)->text(), QString("&Undo Store tone i05\tCtrl+Z"));
    WhenShown<SaveTimbreDialog>(storeInto(9));
    frame.Command(10106);
    QCOMPARE(frame.statusBar()->currentMessage(), QString("Stored timbre to A22 - 10, verified"));
    // Not read back, a store claims no more than that it went out.
    rig.session->state.storeGuards.verify = false;
    WhenShown<SaveToneDialog>(storeInto(5));
    frame.Command(10002);
    QCOMPARE(frame.statusBar()->currentMessage(), QString("Stored tone to i06"));

    rig.SetInstrumentMode(SynthMode::Performance);
    frame.Command(5000);
    // Verification is still off from above, so this message lacks ", verified" too. Row 127 is the
    // last slot: 63 / 8 = 7 and 63 % 8 = 7 give B88.
    WhenShown<SavePatchDialog>(storeInto(127));
    frame.Command(9001);
    QCOMPARE(frame.statusBar()->currentMessage(), QString("Stored patch to B88 - 128"));
    QVERIFY(rig.prompter.Prompts().empty());
}

// No keeps the dialog open with nothing sent; Yes with "Don't ask again"
// stores, writes the choice to the settings file, and the next store asks nothing.
void StoreDialogsTest::AStoreAsksOnceBeforeOverwritingUntilToldNotTo() {
    ShellRig rig;
    QVERIFY(rig.StartUp());
    MainFrame& frame = rig.Frame();
    // Ten characters with two filling blanks; the question below shows the name without them,
    // unlike the captions.
    SetInternalToneName(rig.session->memory.toneNames, 4, "Old Tone  ");
    bool stayedOpen = false;
    WhenShown<SaveToneDialog>([&](QDialog* dialog) {
        List(dialog, 101)->setCurrentRow(4);
        // The answer has to be queued before the click, as the question is put and answered inside
        // it.
        rig.prompter.Answer(PromptButton::No);
        Button(dialog, 1)->click();
        // Kept in a variable and checked outside, since a failed QVERIFY in here would leave the
        // handler and not the test.
        stayedOpen = dialog->isVisible();
        // Set after the first question, so the box is ticked for the Yes alone and the No leaves
        // the setting as it was.
        rig.prompter.onShow = [](const Prompt& prompt) { *prompt.checked = true; };
        rig.prompter.Answer(PromptButton::Yes);
        Button(dialog, 1)->click();
    });
    frame.Command(10002);
    QVERIFY(stayedOpen);
    QCOMPARE(rig.prompter.Prompts().size(), std::size_t{2});
    const Prompt& asked = rig.prompter.Prompts()[0];
    QCOMPARE(asked.text, std::string("Overwrite tone memory i05 'Old Tone'?"));
    QCOMPARE(asked.caption, std::string("Varnock"));
    QCOMPARE(asked.buttons, PromptButtons::YesNo);
    QCOMPARE(asked.defaultButton, PromptButton::No);
    QCOMPARE(asked.checkText, std::string("Don't ask again"));
    QCOMPARE(frame.statusBar()->currentMessage(), QString("Stored tone to i05, verified"));
    // Read from the file itself, which shows that the choice was saved and not merely held in
    // memory.
    const QSettings ini(rig.dir.filePath("QUILLAN.INI"), QSettings::IniFormat);
    QCOMPARE(ini.value("Questions/AskBeforeOverwrite").toString(), QString("0"));

    rig.prompter.ClearPrompts();
    // A timbre this time: the choice made while storing a tone holds for the other kinds of store
    // as well.
    WhenShown<SaveTimbreDialog>([](QDialog* dialog) {
        List(dialog, 101)->setCurrentRow(0);
        Button(dialog, 1)->click();
    });
    frame.Command(10100);
    QVERIFY(rig.prompter.Prompts().empty());
    QCOMPARE(frame.statusBar()->currentMessage(), QString("Stored timbre to A11 - 1, verified"));
}

// The Q_OBJECT class is declared in a .cpp file, so moc's output must be included here, after the
// class.
QTEST_MAIN(StoreDialogsTest)
#include "StoreDialogsTest.moc"
