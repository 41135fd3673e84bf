/*
 * Runs the two tone selection dialogs, one for the two sides of a patch and one for the eight
 * parts, through the same ToneCase fixture, and checks the tones they take from library files. The
 * list holds 256 memory tones, then the side or part lines, then the tones of a loaded file. A
 * memory tone is assigned by writing its group and number and reading the tone back, while part
 * and library tones are sent as whole records. Library tests first write a file with WriteSyx or
 * SaveLibraryFile, then go through PressLibrary, which works the file dialog and checks its title
 * and filters. Row numbers hold only with sorting off, and the part or side stays selected until
 * another radio button is clicked.
 */
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstring>
#include <fstream>

#include "core/library/LibrarySave.h"
#include "core/library/SaveData.h"
#include "core/midi/MidiLink.h"
#include "core/midi/SysExMessage.h"
#include "gui/dialogs/SelectToneDialog.h"
#include "gui/widgets/FileDialogMemory.h"
#include "tests/support/gui/FileDialogDriver.h"
#include "tests/support/gui/SelectionRig.h"
#include "tests/support/gui/ShellRig.h"

using namespace varnock;
using namespace varnock::testsupport;

namespace {

// Returns null when there is no such child, which one test uses to show that a button is absent.
// Calling it on a QWidget reference also spares ToneCase the extra template keyword that a member
// template of a dependent type needs.
template <typename T> T* Find(QWidget& widget, const QString& id) {
    return widget.findChild<T*>(id);
}

// Both tone dialogs on one rig.
template <typename Dialog> struct ToneCase {
    // For the patch tone dialog the part is a side, 0 for upper and 1 for lower.
    ToneCase(EditorRig& rig, int part)
        : editor(&rig.frame, rig.state, rig.memory),
          dialog(&editor, rig.state, rig.link, rig.memory, part) {
        ChannelsFromInstrument(rig);
        dialog.show();
        list = Find<QListWidget>(dialog, "101");
        sorted = Find<QCheckBox>(dialog, "201");
        label = Find<QLabel>(dialog, "401");
    }
    QRadioButton* Radio(int part) {
        return Find<QRadioButton>(dialog, QString::number(301 + part));
    }
    // Does nothing when sorting is already off, so it can be called at any point before clicking
    // by row number.
    void Unsort() {
        if (sorted->isChecked()) {
            sorted->click();
        }
    }
    // Must stay ahead of the dialog, which is built with its address and has to be destroyed
    // first.
    ParentEditor editor;
    Dialog dialog;
    QListWidget* list;
    QCheckBox* sorted;
    QLabel* label;
};

// Takes the memory rather than the rig and returns a copy of the text, so the local buffer may go.
QString TempName(const SynthMemory& memory, int n) {
    char name[11];
    return QString::fromLatin1(ToneTempName(memory, n, name));
}

// The name must have at least ten characters, because exactly ten are copied whatever its length;
// shorter names are padded with spaces, as in "zither    ". The terminator is not copied, and the
// rest of the record keeps the fill value.
Bytes Tone(const char* name, std::uint8_t fill) {
    Bytes record(kToneRecordSize, fill);
    std::memcpy(record.data(), name, 10);
    return record;
}

// A .syx file of DT1 messages as the program writes them.
QString WriteSyx(const QTemporaryDir& dir, const char* name,
                 const std::vector<std::pair<SynthAddress, Bytes>>& sets) {
    // The file lies in the temporary folder and goes with it, so dir must outlive every use of the
    // path. The stream is closed on return, so the dialog finds the file complete.
    const QString path = dir.filePath(name);
    std::ofstream out(path.toStdString(), std::ios::binary);
    for (const auto& [address, data] : sets) {
        // Leaves ten bytes of room for what the message puts around the data. Only the length that
        // EncodeMessage returns is written, so spare room never reaches the file.
        std::vector<std::uint8_t> message(data.size() + 10);
        const int length =
            EncodeMessage(kDefaultDeviceId, message.data(), data.data(),
                          static_cast<int>(data.size()), SysExMessage::kDT1, address);
        out.write(reinterpret_cast<const char*>(message.data()), length);
    }
    return path;
}

// Typing a path reaches a file whether or not the dialog shows it. Clicking works only if the file
// appears in the list, so it also tests the filters.
enum class Pick { Typed, Clicked };

// Presses "&Library" and checks its file dialog; chooses path there (typed
// into the name field, or clicked in the file list) and confirms, or cancels
// it when path is empty.
template <typename Dialog>
void PressLibrary(ToneCase<Dialog>& c, const QString& path, Pick pick = Pick::Typed) {
    // Shared with the handler, which holds its own copy of the pointer. The list therefore stays
    // valid even if no file dialog appears before this function returns.
    auto seen = std::make_shared<QStringList>();
    WhenShown<QFileDialog>([seen, path, pick](QFileDialog* files) {
        *seen << files->windowTitle() << files->nameFilters() << files->selectedNameFilter();
        if (path.isEmpty()) {
            files->reject();
        } else if (pick == Pick::Typed) {
            TypeAndConfirm(files, path);
        } else if (ClickInFileList(files, path)) {
            AcceptButton(files)->click();
        } else {
            // Closes the dialog when the file is not in its list, so the test fails on the tones
            // it expects instead of waiting on an open dialog.
            files->reject();
        }
    });
    // The handler above has to be in place first, because the comparison after this click needs
    // what it recorded.
    Find<QPushButton>(c.dialog, "4")->click();
    // The order is the title, the four filters on offer, then the one selected at the start. A
    // failed QCOMPARE returns from this helper only; the calling test is marked as failed but runs
    // on.
    QCOMPARE(*seen,
             (QStringList{"Open Library", "Library files (*.syx *.mid)", "All Files (*)",
                          "Sys Ex (*.syx)", "Midi File (*.mid)", "Library files (*.syx *.mid)"}));
}

} // namespace

class SelectToneDialogTest : public QObject {
    Q_OBJECT

  private slots:
    void PatchToneDialogListsTonesThenSidesAndAssignsBySide();
    void PartToneDialogSetsThePartsTimbreAndCopiesTones();
    void OkRereadsTheTouchedTonesAndCancelRestoresThem();
    void EditPostsTheToneEditCommand();
    void LibraryTonesAreListedAfterThePartLinesAndCanBeChosen();
    void LibraryFilesWithoutTonesGiveTheBox();
    void ANewDialogShowsNoLibraryTones();
    void AnInstrumentDumpsToneSlotsAreTones();
    void TheFileDialogStartsWhereItWasLastConfirmed();
    void FilesSavedFromTheInstrumentListTheirTones();
};

void SelectToneDialogTest::PatchToneDialogListsTonesThenSidesAndAssignsBySide() {
    EditorRig rig(SynthMode::Performance);
    ToneCase<SelectPatchToneDialog> c(rig, 0);
    QCOMPARE(c.dialog.windowTitle(), QString("Select Tone"));
    QCOMPARE(c.dialog.objectName(), QString("D_SELPATCHTONE"));
    QCOMPARE(c.dialog.findChild<QGroupBox*>("200")->title(), QString("Tone"));
    QCOMPARE(c.Radio(0)->text(), QString("&Upper"));
    QCOMPARE(c.Radio(1)->text(), QString("&Lower"));
    // A patch has two sides only, so there is no third button.
    QVERIFY(!c.Radio(2));
    QCOMPARE(c.dialog.findChild<QPushButton*>("4")->text(), QString("&Library"));
    QCOMPARE(rig.state.helpContext, 768u);

    const QStringList lines = Lines(c.list);
    // 256 memory tones and one line for each of the two sides.
    QCOMPARE(lines.size(), 258);
    QCOMPARE(lines.mid(256), (QStringList{"PART 1 TONE", "PART 2 TONE"}));
    for (int i = 1; i < 256; ++i) {
        QVERIFY2(lines[i - 1].toUpper() <= lines[i].toUpper(), qPrintable(lines[i]));
    }
    QCOMPARE(c.label->text(), TempName(rig.memory, 0));

    c.Unsort();
    QCOMPARE(c.list->item(0)->text(), QString::fromLatin1(rig.memory.toneNames[0].data()));
    // Offsets into the patch of each side's tone group; the number follows in the next byte. The
    // upper side has the higher offset.
    const struct {
        int side;
        int offset;
    } sides[] = {{0, 4}, {1, 2}};
    for (const auto& s : sides) {
        c.Radio(s.side)->click();
        // Sets both bytes to something other than the expected zeros, so the checks below cannot
        // pass on values that were there before.
        rig.memory.patchTemp[s.offset] = 9;
        rig.memory.patchTemp[s.offset + 1] = 9;
        ClickLine(c.list, 0); // a01
        QCOMPARE(int(rig.memory.patchTemp[s.offset]), 0);
        QCOMPARE(int(rig.memory.patchTemp[s.offset + 1]), 0);
        const auto sent = rig.TakeSent();
        const auto sets = DataSets(sent);
        QCOMPARE(sets.size(), std::size_t{1});
        // 0x030404 for the upper side and 0x030402 for the lower, the same offsets as in the
        // image.
        QCOMPARE(sets[0].address, SynthAddress(0x030400 + s.offset));
        QVERIFY(sets[0].data == (Bytes{0, 0}));
        QCOMPARE(ToneAreasRead(Requests(sent)), (std::vector<int>{s.side}));
        QCOMPARE(c.label->text(), TempName(rig.memory, s.side) + "  (a01 - 1)");
    }
    ClickLine(c.list, 132);
    QCOMPARE(c.label->text(), TempName(rig.memory, 1) + "  (i05 - 133)");
}

void SelectToneDialogTest::PartToneDialogSetsThePartsTimbreAndCopiesTones() {
    EditorRig rig;
    ToneCase<SelectToneDialog> c(rig, 1);
    QCOMPARE(c.dialog.objectName(), QString("D_SELTONE"));
    QCOMPARE(c.dialog.findChild<QGroupBox*>("200")->title(), QString("Part"));
    QVERIFY(c.Radio(1)->isChecked());
    QCOMPARE(Lines(c.list).size(), 264);
    QCOMPARE(Lines(c.list).last(), QString("PART 8 TONE"));

    c.Unsort();
    ClickLine(c.list, 70); // b07
    QCOMPARE(int(rig.memory.partTimbres[1].bytes[0]), 1);
    QCOMPARE(int(rig.memory.partTimbres[1].bytes[1]), 6);
    auto sent = rig.TakeSent();
    auto sets = DataSets(sent);
    QCOMPARE(sets.size(), std::size_t{1});
    QCOMPARE(sets[0].address, TimbreTempAddress(1));
    // Only the two bytes that name the tone are sent; the rest of the part's timbre is left alone.
    QVERIFY(sets[0].data == (Bytes{1, 6}));
    QCOMPARE(ToneAreasRead(Requests(sent)), (std::vector<int>{1}));

    // Both copies are taken before the click, as references would follow the image and make the
    // comparisons below meaningless.
    const auto timbre = rig.memory.partTimbres[1].bytes;
    const ToneRecord fourth = rig.memory.toneTemps[3];
    ClickLine(c.list, 256 + 3); // PART 4 TONE
    QVERIFY(rig.memory.toneTemps[1] == fourth);
    // Copying a part's tone replaces the sounding record but not the reference to a memory tone,
    // so the timbre stays as it was.
    QVERIFY(rig.memory.partTimbres[1].bytes == timbre);
    sent = rig.TakeSent();
    sets = DataSets(sent);
    QCOMPARE(sets.size(), std::size_t{1});
    QCOMPARE(sets[0].address, ToneTempAddress(1, 0));
    QVERIFY(sets[0].data == Bytes(fourth.begin(), fourth.end()));
    // Nothing has to be read back, because the record came from the image in the first place.
    QVERIFY(Requests(sent).empty());
    QCOMPARE(c.label->text(), TempName(rig.memory, 1));
}

void SelectToneDialogTest::OkRereadsTheTouchedTonesAndCancelRestoresThem() {
    EditorRig rig;
    {
        ToneCase<SelectToneDialog> c(rig, 3);
        c.Unsort();
        ClickLine(c.list, 10);
        c.Radio(5)->click();
        ClickLine(c.list, 11);
        // Bits 3 and 5, 0x08 + 0x20, for the two parts that were given a tone.
        QCOMPARE(c.dialog.TouchedParts(), std::uint16_t{0x28});
        rig.TakeSent();
        c.dialog.findChild<QPushButton*>("1")->click();
        QCOMPARE(ToneAreasRead(Requests(rig.TakeSent())), (std::vector<int>{3, 5}));
    }
    // Taken after the first dialog was confirmed, so its choices belong to the state that the
    // second dialog's Cancel must return to.
    const SynthMemory before = rig.memory;
    ToneCase<SelectToneDialog> c(rig, 0);
    c.Unsort();
    // Two memory tones and the line of part 7, so Cancel has to undo changes to the timbre as well
    // as a directly copied record.
    for (int line : {20, 30, 256 + 6}) {
        ClickLine(c.list, line);
    }
    // Makes sure there is something to restore before Cancel is pressed.
    QVERIFY(rig.memory.toneTemps[0] != before.toneTemps[0]);
    rig.TakeSent();
    c.dialog.findChild<QPushButton*>("2")->click();
    QVERIFY(rig.memory.toneTemps[0] == before.toneTemps[0]);
    QVERIFY(rig.memory.partTimbres[0].bytes == before.partTimbres[0].bytes);
    // The traffic of the choices was dropped above, so this counts what Cancel sends by itself.
    // The number is exact and changes with any change in what Cancel writes back.
    QCOMPARE(DataSets(rig.TakeSent()).size(), std::size_t{17});
    QCOMPARE(rig.InstrumentByte(TimbreTempAddress(0)), before.partTimbres[0].bytes[0]);
    QCOMPARE(rig.InstrumentByte(OffsetAddress(TimbreTempAddress(0), 1)),
             before.partTimbres[0].bytes[1]);
}

void SelectToneDialogTest::EditPostsTheToneEditCommand() {
    EditorRig rig;
    FrameCommandSpy spy(&rig.frame);
    ToneCase<SelectToneDialog> c(rig, 6);
    // No tone is chosen first: Edit works on the part as it stands and sends nothing. Part 6 gives
    // command 4006.
    c.dialog.findChild<QPushButton*>("3")->click();
    QCOMPARE(c.dialog.result(), int(SelectDialog::kEdited));
    QCoreApplication::sendPostedEvents();
    QCOMPARE(spy.commands, (std::vector<int>{4006}));
    QVERIFY(rig.TakeSent().empty());
}

void SelectToneDialogTest::LibraryTonesAreListedAfterThePartLinesAndCanBeChosen() {
    EditorRig rig;
    QTemporaryDir dir;
    // The tone with the higher address comes first in the file, so file order differs from both
    // address order and name order. The 23 bytes between the tones are no tone and must not be
    // listed.
    const QString path = WriteSyx(dir, "tones.syx",
                                  {{0x080000, Tone("zither    ", 5)},
                                   {0x100000, Bytes(23, 1)},
                                   {0x040000, Tone("Accordion ", 6)}});
    ToneCase<SelectToneDialog> c(rig, 2);
    PressLibrary(c, path);
    QVERIFY(rig.state.keyboardEnabled.IsOn());
    QCOMPARE(Lines(c.list).mid(264), (QStringList{"Accordion ", "zither    "}));
    QCOMPARE(Lines(c.list).at(263), QString("PART 8 TONE"));
    c.sorted->click();
    QCOMPARE(Lines(c.list).mid(264), (QStringList{"zither    ", "Accordion "}));

    ClickLine(c.list, 264); // zither, in file order
    const Bytes zither = Tone("zither    ", 5);
    QVERIFY(Bytes(rig.memory.toneTemps[2].begin(), rig.memory.toneTemps[2].end()) == zither);
    const auto sets = DataSets(rig.TakeSent());
    QCOMPARE(sets.size(), std::size_t{1});
    QCOMPARE(sets[0].address, ToneTempAddress(2, 0));
    // The whole record is sent to the part's tone area. A library tone has no place in tone
    // memory, so the label below shows its name without a position.
    QVERIFY(sets[0].data == zither);
    QCOMPARE(c.label->text(), QString("zither    "));

    // A file without a dot in its name is listed under all files.
    PressLibrary(c, WriteSyx(dir, "TONEDUMP", {{0x040000, Tone("No Dot    ", 8)}}), Pick::Clicked);
    QCOMPARE(Lines(c.list).mid(264), QStringList{"No Dot    "});

    // Another file replaces the tones; a cancelled file dialog leaves none.
    PressLibrary(c, WriteSyx(dir, "one.syx", {{0x040000, Tone("Only One  ", 7)}}));
    QCOMPARE(Lines(c.list).mid(264), QStringList{"Only One  "});
    PressLibrary(c, QString());
    QCOMPARE(Lines(c.list).size(), 264);
    QVERIFY(rig.prompter.Prompts().empty());
}

void SelectToneDialogTest::LibraryFilesWithoutTonesGiveTheBox() {
    EditorRig rig;
    QTemporaryDir dir;
    const QString system = WriteSyx(dir, "system.syx", {{0x100000, Bytes(23, 1)}});
    const QString cut = dir.filePath("cut.mid");
    {
        // These bytes stop before the track is complete, so loading ends in a read error instead
        // of the message about missing tones.
        const Bytes header{'M', 'T', 'h', 'd', 0,   0, 0, 6, 0,  0, 0,    1,  0,
                           96,  'M', 'T', 'r', 'k', 0, 0, 0, 40, 0, 0xF0, 20, 0x41};
        std::ofstream(cut.toStdString(), std::ios::binary)
            .write(reinterpret_cast<const char*>(header.data()),
                   static_cast<std::streamsize>(header.size()));
    }
    ToneCase<SelectPatchToneDialog> c(rig, 0);
    const struct {
        QString path;
        std::string text;
    } cases[] = {
        {system, "No tone data found in \"" + system.toStdString() + "\""},
        {cut, "Read error"},
    };
    for (const auto& k : cases) {
        // The answer must be waiting before the press, as the box comes up while the file is being
        // loaded.
        rig.prompter.Answer(PromptButton::Ok);
        PressLibrary(c, k.path);
        // k refers to the array element itself, so its address gives the index. The prompts add up
        // over the cases, one for each file.
        QCOMPARE(rig.prompter.Prompts().size(), std::size_t(&k - cases + 1));
        const Prompt& box = rig.prompter.Prompts().back();
        QCOMPARE(box.text, k.text);
        QCOMPARE(QString::fromStdString(box.detail), QDir::toNativeSeparators(k.path));
        QCOMPARE(box.caption, std::string("Library Not Loaded"));
        QCOMPARE(box.icon, PromptIcon::Exclamation);
        // A failed load adds no lines: still 256 tones and two sides.
        QCOMPARE(Lines(c.list).size(), 258);
    }
}

void SelectToneDialogTest::ANewDialogShowsNoLibraryTones() {
    EditorRig rig;
    QTemporaryDir dir;
    const QString path = WriteSyx(dir, "tones.syx", {{0x040000, Tone("Kept Tone ", 1)}});
    {
        ToneCase<SelectToneDialog> c(rig, 0);
        PressLibrary(c, path);
        QCOMPARE(Lines(c.list).size(), 265);
        c.dialog.reject();
    }
    // The first dialog ended with one library tone on its list, 265 lines. This one uses the same
    // rig, so tones kept in shared state would show here.
    ToneCase<SelectToneDialog> c(rig, 0);
    QCOMPARE(Lines(c.list).size(), 264);
}

// The instrument dumps tone memory as 256-byte slots; choosing one sends the
// tone record only, not the slot's reserved bytes.
void SelectToneDialogTest::AnInstrumentDumpsToneSlotsAreTones() {
    EditorRig rig;
    QTemporaryDir dir;
    Bytes slot = Tone("Slot Tone ", 3);
    // The bytes added behind the record differ from its fill value, so the comparison at the end
    // would fail if any of them were sent.
    slot.resize(kToneMemorySlotSize, 0x7F);
    // The second tone is a bare record without the reserved bytes, and both forms must be listed.
    // The patch block is as long as a tone slot and starts with printable text, so neither size
    // nor a readable name is enough to make it a tone.
    const QString path = WriteSyx(dir, "dump.syx",
                                  {{ToneMemoryAddress(0), slot},
                                   {ToneMemoryAddress(1), Tone("Plain     ", 4)},
                                   {kPatchMemoryStart, Bytes(kToneMemorySlotSize, 'P')}});
    ToneCase<SelectToneDialog> c(rig, 1);
    c.Unsort();
    PressLibrary(c, path);
    QCOMPARE(Lines(c.list).mid(264), (QStringList{"Slot Tone ", "Plain     "}));
    ClickLine(c.list, 264);
    const auto sets = DataSets(rig.TakeSent());
    QCOMPARE(sets.size(), std::size_t{1});
    QCOMPARE(sets[0].address, ToneTempAddress(1, 0));
    QVERIFY(sets[0].data == Tone("Slot Tone ", 3));
    QVERIFY(rig.prompter.Prompts().empty());
}

void SelectToneDialogTest::TheFileDialogStartsWhereItWasLastConfirmed() {
    EditorRig rig;
    QTemporaryDir dir;
    // Set before the dialog is built, with a path inside the temporary folder.
    rig.state.settingsPath = dir.filePath("QUILLAN.INI").toStdString();
    const QString path = WriteSyx(dir, "tones.syx", {{0x040000, Tone("Kept Tone ", 1)}});
    auto folders = std::make_shared<QStringList>();
    // Notes the folder a file dialog opens in and cancels it. It has to be called again before
    // each press that is to be recorded.
    auto recordFolder = [folders] {
        WhenShown<QFileDialog>([folders](QFileDialog* files) {
            *folders << files->directory().absolutePath();
            files->reject();
        });
    };
    ToneCase<SelectToneDialog> c(rig, 0);
    recordFolder();
    Find<QPushButton>(c.dialog, "4")->click();
    PressLibrary(c, path);
    recordFolder();
    Find<QPushButton>(c.dialog, "4")->click();
    // Of three openings, the first and last are recorded and the one between is confirmed. The
    // first starts in the default folder, the last in the folder of the confirmed file.
    QCOMPARE(*folders,
             (QStringList{FileDialogMemory::StartFolder(), QDir(dir.path()).absolutePath()}));
}

// Checks that saving and loading agree: tones written by SaveLibraryFile must be found again in
// both file formats. All cases share one dialog, so the second count of 32 also shows that a file
// replaces the tones of the one before.
void SelectToneDialogTest::FilesSavedFromTheInstrumentListTheirTones() {
    EditorRig rig;
    QTemporaryDir dir;
    const struct {
        const char* file;
        int item;
        LibraryFileType type;
        int tones;
    } cases[] = {
        {"low.syx", kSaveToneMemoryLow, LibraryFileType::Exclusive, 32},
        {"low.mid", kSaveToneMemoryLow, LibraryFileType::Midi, 32},
        {"system.syx", kSaveSystem, LibraryFileType::Exclusive, 0},
    };
    ToneCase<SelectToneDialog> c(rig, 0);
    for (const auto& k : cases) {
        const QString path = dir.filePath(k.file);
        // The last argument is a mask, with each item number standing for a bit position.
        QCOMPARE(SaveLibraryFile(rig.link, path.toStdString(), k.type, "", 1u << k.item).error,
                 SaveError::Done);
        if (k.tones == 0) {
            // Queued only when a box is expected, and before the press that brings it up.
            rig.prompter.Answer(PromptButton::Ok);
        }
        PressLibrary(c, path);
        QCOMPARE(Lines(c.list).size(), 264 + k.tones);
        if (k.tones == 0) {
            QCOMPARE(rig.prompter.Prompts().back().text,
                     "No tone data found in \"" + path.toStdString() + "\"");
        }
    }
}

QTEST_MAIN(SelectToneDialogTest)
#include "SelectToneDialogTest.moc"
