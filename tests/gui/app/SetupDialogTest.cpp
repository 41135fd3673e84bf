/*
 * Runs SetupDialog on a combined device list, the virtual instrument first and a fake hardware
 * pair second, and checks what its controls show and what OK, Cancel and Find do to the link and
 * the ini file. The devices are built once for the run, while each test function starts with a new
 * link holding known values. Program state, prompter and ports are shared by the test functions,
 * so a test that changes them has to leave them fit for the next. Controls are found by object
 * name, mostly a number, and not by label.
 */
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include "core/instrument/VirtualMidiSystem.h"
#include "core/midi/Clock.h"
#include "core/midi/MidiLink.h"
#include "drivers/host/CombinedMidiSystem.h"
#include "gui/app/BuiltInSound.h"
#include "gui/app/MidiSettings.h"
#include "gui/app/SetupDialog.h"
#include "gui/app/VirtualFrontPanel.h"
#include "gui/state/ProgramState.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FakeMidiSystem.h"
#include "tests/support/ScriptedPrompter.h"

using namespace varnock;
using namespace varnock::testsupport;

namespace {

// Keeps the order of the list, so comparing the result checks the order of the entries as well as
// their texts.
QStringList Entries(const QComboBox* list) {
    QStringList entries;
    for (int i = 0; i < list->count(); ++i) {
        entries << list->itemText(i);
    }
    return entries;
}

// Both ends are included: Numbers(17, 32) gives sixteen entries, "17" to "32".
QStringList Numbers(int first, int last) {
    QStringList numbers;
    for (int n = first; n <= last; ++n) {
        numbers << QString::number(n);
    }
    return numbers;
}

} // namespace

// The dialog on the built-in instrument followed by one more device pair.
class SetupDialogTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // Declared before hardware_, which is constructed with it; members are initialised in order of
    // declaration and destroyed in reverse.
    FakeClock clock_{1000};
    FakeMidiSystem hardware_{clock_};
    // Declared before devices_, which is made from it and hardware_, so the combined system is
    // destroyed before its two parts.
    std::unique_ptr<VirtualMidiSystem> builtIn_;
    std::unique_ptr<CombinedMidiSystem> devices_;
    // Lives through the whole run. Of its values init sets only helpContext again, so a callback
    // or a phrase left here is still there in the next test function.
    ProgramState state_;
    // Prompts are recorded across test functions until ClearPrompts is called, which matters to
    // tests that count them.
    ScriptedPrompter prompter_;
    MidiPorts ports_;
    std::unique_ptr<MidiLink> link_;

    // A fresh link on devices, with two of its defaults changed.
    void MakeLink(MidiSystem& devices) {
        // The new link is built before the assignment destroys the old one, so for a moment both
        // exist on the same ports_.
        link_ = std::make_unique<MidiLink>(ports_, devices, clock_, prompter_);
        // Parts and channels count from zero here and from one in the dialog: index 2 with value 2
        // is part 3 on channel 3.
        link_->partChannels[2] = 2;
        link_->outDevice = 1;
    }

    // The name of the running test function gives each test a file of its own in dir_, so none
    // starts with another's settings, and a test can check that no file was written.
    QString IniPath() const {
        return dir_.filePath(QString(QTest::currentTestFunction()) + ".ini");
    }

    // The id is the object name in decimal: List(dialog, 103) finds the combo box named "103".
    QComboBox* List(SetupDialog& dialog, int id) {
        return dialog.findChild<QComboBox*>(QString::number(id));
    }

    // Shows the dialog first, as a simulated click needs a visible widget. Callers queue prompt
    // answers before calling this and check the result straight after it.
    void Press(SetupDialog& dialog, const char* id) {
        dialog.show();
        QTest::mouseClick(dialog.findChild<QPushButton*>(id), Qt::LeftButton);
    }

  private slots:
    // Runs once, before the first init, which needs devices_ to make its link.
    void initTestCase() {
        VirtualMidiOptions options;
        options.timing.enabled = false;
        builtIn_ = std::make_unique<VirtualMidiSystem>(options, clock_);
        hardware_.inputNames = {"UM-ONE In"};
        hardware_.outputNames = {"UM-ONE Out"};
        // The order of the arguments decides the indexes: the built-in instrument's ports are 0 in
        // both lists, the UM-ONE pair is 1.
        devices_ = std::make_unique<CombinedMidiSystem>(*builtIn_, hardware_);
    }

    void init() {
        MakeLink(*devices_);
        // Differs from the 272 the dialog sets, so a test can see the value both replaced and put
        // back.
        state_.helpContext = 576;
    }

    void ListsOfferDevicesIdentifiersAndChannelsWithTheLinksEntriesSelected() {
        MidiSettings settings(IniPath());
        SetupDialog dialog(nullptr, state_, *link_, settings);
        QCOMPARE(dialog.windowTitle(), QString("Setup"));
        QCOMPARE(state_.helpContext, 272u);
        QCOMPARE(Entries(List(dialog, 101)), QStringList({"Virtual D-10", "UM-ONE In"}));
        QCOMPARE(Entries(List(dialog, 102)), QStringList({"Virtual D-10", "UM-ONE Out"}));
        QCOMPARE(List(dialog, 101)->currentIndex(), 0);
        QCOMPARE(List(dialog, 102)->currentText(), QString("UM-ONE Out"));
        QCOMPARE(Entries(List(dialog, 103)), Numbers(17, 32));
        // The list shows the stored device id plus one, so an id of 16 reads as 17 and the highest
        // entry, 32, stands for 31.
        QCOMPARE(List(dialog, 103)->currentText(), QString("17"));
        // The eight parts have the ids 1001 to 1008, each with its own list of channels.
        for (int k = 1; k <= 8; ++k) {
            QCOMPARE(Entries(List(dialog, 1000 + k)), Numbers(1, 16));
        }
        QCOMPARE(List(dialog, 1003)->currentText(), QString("3"));
        QCOMPARE(List(dialog, 1008)->currentText(), QString("8"));
        QVERIFY(dialog.findChild<QPushButton*>("1")->isDefault());
    }

    // Below the lists and buttons, the MIDI systems that were tried and could not be used.
    void UnusableMidiSystemsAreNamedUnderTheLists() {
        MidiSettings settings(IniPath());
        hardware_.unavailable = {"no ALSA sequencer (/dev/snd/seq missing)",
                                 "no JACK server running"};
        SetupDialog dialog(nullptr, state_, *link_, settings);
        // Cleared once the first dialog is built: that one must keep its text, while the second,
        // built further down, must find nothing to report. As hardware_ is shared, this also keeps
        // the reasons out of later tests.
        hardware_.unavailable.clear();
        auto* reason = dialog.findChild<QLabel*>(QStringLiteral("unavailable"));
        QVERIFY(reason != nullptr);
        QCOMPARE(reason->text(), QString("Not used: no ALSA sequencer (/dev/snd/seq missing), "
                                         "no JACK server running"));
        dialog.show();
        QVERIFY(reason->isVisible());
        QVERIFY(reason->geometry().top() >
                dialog.findChild<QPushButton*>("1")->geometry().bottom());
        QVERIFY(reason->geometry().bottom() < dialog.height());
        QVERIFY(reason->height() >= reason->heightForWidth(reason->width())); // none of it cut

        SetupDialog usable(nullptr, state_, *link_, settings);
        usable.show();
        auto* none = usable.findChild<QLabel*>(QStringLiteral("unavailable"));
        // Either way of showing nothing passes: no label at all, or a hidden one.
        QVERIFY(none == nullptr || !none->isVisible());
    }

    void HelpContextComesBackWhenTheDialogGoes() {
        MidiSettings settings(IniPath());
        {
            SetupDialog dialog(nullptr, state_, *link_, settings);
            QCOMPARE(state_.helpContext, 272u);
        }
        // The dialog was destroyed at the end of the block above, which has put back the value
        // from init.
        QCOMPARE(state_.helpContext, 576u);
    }

    void OkStoresEveryChoiceInLinkAndFile() {
        MidiSettings settings(IniPath());
        SetupDialog dialog(nullptr, state_, *link_, settings);
        List(dialog, 101)->setCurrentIndex(1);
        List(dialog, 102)->setCurrentIndex(0);
        // Shown numbers are one above the stored ones: 32 is stored as 31, and channel 10 for part
        // 8 as 9.
        List(dialog, 103)->setCurrentText("32");
        List(dialog, 1008)->setCurrentText("10");
        Press(dialog, "1");
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(int(link_->deviceId), 31);
        QCOMPARE(int(link_->inDevice), 1);
        QCOMPARE(int(link_->outDevice), 0);
        QCOMPARE(int(link_->partChannels[7]), 9);
        // Part 3 was not touched in the dialog and keeps the value from MakeLink.
        QCOMPARE(int(link_->partChannels[2]), 2);
        QSettings file(IniPath(), QSettings::IniFormat);
        QCOMPARE(file.value("MIDI/SysExChannel").toString(), QString("31"));
        QCOMPARE(file.value("MIDI/Part8").toString(), QString("9"));
        // Part 1 was not touched either, yet it is in the file: OK writes all eight parts or at
        // least more than the changed ones.
        QCOMPARE(file.value("MIDI/Part1").toString(), QString("0"));
        QCOMPARE(file.value("MIDI/MidiIn").toString(), QString("1"));
        QCOMPARE(file.value("MIDI/MidiOut").toString(), QString("0"));
        // Names are written beside the indexes: input 1 is UM-ONE In, output 0 is Virtual D-10.
        QCOMPARE(file.value("MIDI/MidiInName").toString(), QString("UM-ONE In"));
        QCOMPARE(file.value("MIDI/MidiOutName").toString(), QString("Virtual D-10"));
    }

    void CancelLeavesLinkAndFileAsTheyWere() {
        MidiSettings settings(IniPath());
        // Copies taken before the dialog exists, to compare with the link after Cancel.
        const std::uint8_t deviceId = link_->deviceId;
        const auto partChannels = link_->partChannels;
        const std::uint16_t inDevice = link_->inDevice;
        SetupDialog dialog(nullptr, state_, *link_, settings);
        List(dialog, 103)->setCurrentText("25");
        List(dialog, 1003)->setCurrentText("16");
        List(dialog, 101)->setCurrentIndex(1);
        Press(dialog, "2");
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(link_->deviceId, deviceId);
        QCOMPARE(link_->partChannels, partChannels);
        QCOMPARE(link_->inDevice, inDevice);
        // No other test uses this path, so a file here would mean that opening the dialog,
        // changing a list or Cancel had written it.
        QVERIFY(!QFile::exists(IniPath()));
    }

    // The built-in instrument's sound: desktop until chosen otherwise; a new
    // choice is written under [VirtualD10] and told, so the sound follows it.
    void AudioIsChosenStoredAndTold() {
        MidiSettings settings(IniPath());
        int told = 0;
        state_.audioChanged = [&told] { ++told; };
        {
            SetupDialog dialog(nullptr, state_, *link_, settings);
            QCOMPARE(Entries(List(dialog, 104)), QStringList({"JACK", "desktop", "off"}));
            QCOMPARE(List(dialog, 104)->currentText(), QString("desktop"));
            List(dialog, 104)->setCurrentText("off");
            Press(dialog, "1");
        }
        QCOMPARE(told, 1);
        QCOMPARE(QSettings(IniPath(), QSettings::IniFormat).value("VirtualD10/Audio").toString(),
                 QString("off"));
        {
            SetupDialog dialog(nullptr, state_, *link_, settings);
            QCOMPARE(List(dialog, 104)->currentText(), QString("off"));
            Press(dialog, "1");
        }
        QCOMPARE(told, 1); // unchanged: nothing to follow
        // The callback refers to the local told, and state_ outlives this function, so it must not
        // stay set.
        state_.audioChanged = nullptr;
    }

    // The audition is chosen once here for every window that auditions; a
    // phrase that cannot be played keeps the dialog open, and what the file
    // holds reads back as chosen, a value out of range as the default.
    void TheAuditionIsChosenStoredAndReadBack() {
        MidiSettings settings(IniPath());
        // Another test may have left a phrase in the shared state; the defaults have to be back
        // before the dialog reads them.
        state_.auditionPhrase = {};
        SetupDialog dialog(nullptr, state_, *link_, settings);
        QCOMPARE(Entries(List(dialog, 105)), QStringList({"Single note", "Chord", "Phrase"}));
        QCOMPARE(List(dialog, 106)->currentText(), QString("C4"));
        // Index 2 is Phrase, which opens the text field for typing and locks the key list, as a
        // phrase carries its own notes.
        List(dialog, 105)->setCurrentIndex(2);
        auto* phrase = dialog.findChild<QLineEdit*>("109");
        QVERIFY(phrase->isEnabled());
        QVERIFY(!List(dialog, 106)->isEnabled());
        phrase->setText("C4 X9");
        // Queued before the click, because the message about the phrase comes up while OK is being
        // handled.
        prompter_.Answer(PromptButton::Ok);
        Press(dialog, "1");
        QVERIFY(dialog.isVisible());
        QCOMPARE(prompter_.Prompts().size(), std::size_t{1});
        // The refused OK has written nothing, not even the settings that were in order.
        QVERIFY(!QFile::exists(IniPath()));
        phrase->setText("G3:0.2s B3,D4:400ms");
        dialog.findChild<QSpinBox*>("107")->setValue(77);
        Press(dialog, "1");
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(state_.auditionPhrase.kind, AuditionKind::Phrase);
        QCOMPARE(state_.auditionPhrase.velocity, 77);
        QCOMPARE(state_.auditionPhrase.phrase, std::string("G3:0.2s B3,D4:400ms"));

        QSettings file(IniPath(), QSettings::IniFormat);
        QCOMPARE(file.value("Audition/Kind").toString(), QString("phrase"));
        // Overwrites two values as if edited by hand: the key 200 is out of range and reads back
        // as the default key, while the length 1500 is accepted as it stands.
        file.setValue("Audition/Key", "200");
        file.setValue("Audition/Length", "1500");
        // Writes the edits out before another MidiSettings reads the same path.
        file.sync();
        const AuditionPhrase read = MidiSettings(IniPath()).Audition();
        QCOMPARE(read.kind, AuditionKind::Phrase);
        QCOMPARE(read.velocity, 77);
        QCOMPARE(read.key, AuditionPhrase{}.key);
        QCOMPARE(read.lengthMs, 1500);
        QCOMPARE(read.phrase, state_.auditionPhrase.phrase);
        // The prompt for the bad phrase would otherwise still be recorded when the Find test
        // checks that there was none.
        prompter_.ClearPrompts();
    }

    // The panel says what the sound is; with the sound off, that it is silent and why.
    void PanelTellsWhatTheSoundIs() {
        MidiSettings settings(IniPath());
        // Stored before the sound is made from the same settings, so it is off from the start and
        // no audio output is needed.
        settings.WriteBuiltInAudio(AudioChoice::Off);
        BuiltInSound sound(builtIn_->Device(), settings);
        QCOMPARE(sound.PanelText(), QString("silent: audio is off"));
        VirtualFrontPanel panel(builtIn_->Device(), settings, &sound);
        QCOMPARE(panel.SoundText(), QString("silent: audio is off"));
        // Without a sound object the panel falls back to a fixed text of its own.
        VirtualFrontPanel without(builtIn_->Device(), settings);
        QCOMPARE(without.SoundText(), QString(VirtualFrontPanel::kSilentText));
    }

    void WithoutDevicesNothingIsSelectedAndOkWritesMinusOne() {
        FakeMidiSystem none(clock_);
        // A fake system starts with device names of its own, so both lists are emptied to get a
        // system without devices.
        none.inputNames.clear();
        none.outputNames.clear();
        MakeLink(none);
        MidiSettings settings(IniPath());
        SetupDialog dialog(nullptr, state_, *link_, settings);
        QCOMPARE(List(dialog, 101)->count(), 0);
        QCOMPARE(List(dialog, 101)->currentIndex(), -1);
        Press(dialog, "1");
        QSettings file(IniPath(), QSettings::IniFormat);
        QCOMPARE(file.value("MIDI/MidiIn").toString(), QString("-1"));
        // MakeLink set outDevice to 1, but with an empty list nothing can be selected, so the
        // output is written as -1 as well.
        QCOMPARE(file.value("MIDI/MidiOut").toString(), QString("-1"));
        // inDevice is an unsigned 16-bit number, in which -1 becomes 0xFFFF.
        QCOMPARE(int(link_->inDevice), 0xFFFF);
    }

    // The built-in instrument answers on Sys Ex Channel 21, the other pair
    // not at all and its input is busy: Find selects where the instrument
    // answered, names what did not open, and leaves the link's own ports
    // open again; OK then stores what it found.
    void FindSelectsWhereTheInstrumentAnsweredAndNamesWhatDidNotOpen() {
        SteadyClock clock;
        VirtualMidiOptions options;
        options.timing.enabled = false;
        // Shown as Sys Ex Channel 21, away from the 17 that a new link shows, so the channel below
        // must come from the answer.
        options.instrument.deviceId = 20;
        VirtualMidiSystem instrument(options, clock);
        // A clock of its own: the fixture's clock would go on calling this
        // system's deliveries after the test, when it is gone.
        FakeClock otherClock{1000};
        FakeMidiSystem other(otherClock);
        other.inputNames = {"UM-ONE In"};
        other.outputNames = {"UM-ONE Out"};
        CombinedMidiSystem devices(instrument, other);
        MidiPorts ports;
        MidiLink link(ports, devices, clock, prompter_);
        // The link starts on the pair that does not answer, so the index 0 in both lists can only
        // come from Find.
        link.inDevice = 1;
        link.outDevice = 1;
        QCOMPARE(OpenMidiPorts(link), 0);
        // Queued after OpenMidiPorts, so the link's own opening succeeds and the single error
        // meets the attempt made by Find.
        other.inputOpenErrors = {MidiError::kAllocated};
        other.openFailure = "Device or resource busy";

        MidiSettings settings(IniPath());
        SetupDialog dialog(nullptr, state_, link, settings);
        auto* find = dialog.findChild<QPushButton*>("find");
        QCOMPARE(find->text(), QString("&Find D-10"));
        Press(dialog, "find");
        QCOMPARE(dialog.findChild<QLabel*>("found")->text(),
                 QString("Found a D-10 on MIDI Out 'Virtual D-10' and MIDI In 'Virtual D-10', "
                         "Sys Ex Channel 21.\n"
                         "Not opened: MIDI In 'UM-ONE In': Device or resource busy"));
        QCOMPARE(List(dialog, 101)->currentIndex(), 0);
        QCOMPARE(List(dialog, 102)->currentIndex(), 0);
        QCOMPARE(List(dialog, 103)->currentText(), QString("21"));
        QVERIFY(ports.in.open && ports.out.open);
        // The first opening and the one that gives the link its input back after Find; the busy
        // attempt is not counted.
        QCOMPARE(other.InputOpens(), 2);
        // The busy input is told in the label only, without a prompt to answer.
        QVERIFY(prompter_.Prompts().empty());

        Press(dialog, "1");
        QCOMPARE(int(link.deviceId), 20);
        QCOMPARE(int(link.inDevice), 0);
        QCOMPARE(int(link.outDevice), 0);
        // The ports were opened on devices, so they are closed while it still exists.
        CloseInput(devices, ports.in);
        CloseOutput(devices, ports.out);
    }

    void FindTellsWhenNothingAnswered() {
        // Keeps its default device names, so there are ports to try, but nothing behind them
        // answers.
        FakeMidiSystem silent(clock_);
        MakeLink(silent);
        MidiSettings settings(IniPath());
        SetupDialog alone(nullptr, state_, *link_, settings);
        Press(alone, "find");
        QCOMPARE(alone.findChild<QLabel*>("found")->text(),
                 QString("No D-10 answered on any MIDI Out and In."));
        // With nothing found the channel stays at what the link gave.
        QCOMPARE(List(alone, 103)->currentText(), QString("17"));
    }
};

QTEST_MAIN(SetupDialogTest)
#include "SetupDialogTest.moc"
