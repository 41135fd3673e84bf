/*
 * Builds and runs the dialog for the MIDI devices, the channels, the built-in sound and the
 * audition. The constructor creates the widgets, fills them from the link, the settings and the
 * program state, and then watches for device changes, which queue a refill of both device lists. A
 * row in a device list is also the device's number, so the lists must keep the order in which the
 * system reports its devices. Find only selects what it found; the choices reach the link and the
 * settings file when OK runs Store.
 */
#include "gui/app/SetupDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <algorithm>
#include <string>

#include "core/midi/InstrumentFinder.h"
#include "core/midi/MidiLink.h"
#include "core/midi/MidiSystem.h"
#include "core/midi/Prompter.h"
#include "core/synth/MemoryMap.h"
#include "gui/app/MidiSettings.h"
#include "gui/state/ProgramState.h"
#include "gui/widgets/DialogUnits.h"

namespace varnock {

namespace {

constexpr int kTextLength = 32;
constexpr int kChannelCount = 16;
// The Sys Ex list shows 17 to 17 + 16 - 1 = 32. Its row 0 corresponds to kMinDeviceId in the link,
// so rows and ids are converted by that offset.
constexpr int kFirstShownDeviceId = 17;
constexpr int kComboHeight = 12; // the closed list; its drop-down height is the platform's

// Layout in dialog units.
constexpr int kWidth = 232;
constexpr int kHeight = 148;
constexpr int kTopRowY = 14;
constexpr int kLabelRowY = 4;
constexpr int kUnavailableMargin = 4;
constexpr int kGroupX = 6;
constexpr int kGroupY = 34;
constexpr int kGroupWidth = 220;
constexpr int kGroupHeight = 50;
constexpr int kPartColumnX = 14;
constexpr int kPartColumnStep = 53;
// Two rows of four parts each, so the layout has room for at most eight parts.
constexpr int kPartRowY[2] = {48, 66};
constexpr int kPartListOffset = 10;
constexpr int kPartListWidth = 32;
constexpr int kButtonY = 128;
constexpr int kButtonWidth = 44;
constexpr int kButtonHeight = 14;
// In the order of the button array in Lay: OK, Cancel, Help.
constexpr int kButtonX[3] = {82, 132, 182};
constexpr int kAudioLabelWidth = 24;
constexpr int kAudioListWidth = 44;
constexpr int kAuditionY = 88;
constexpr int kAuditionRowY[2] = {98, 112};
constexpr int kMaxMidiValue = 127;
constexpr const char* kNoteNames[] = {"C",  "C#", "D",  "D#", "E",  "F",
                                      "F#", "G",  "G#", "A",  "A#", "B"};
constexpr int kOctave = 12;
constexpr const char* kPhraseWrongText = "The audition phrase cannot be played: %1";
// The finder's row below the classic dialog, its findings beside the button.
constexpr int kFindY = kHeight;
constexpr int kFindWidth = 50;
constexpr int kFoundX = kGroupX + kFindWidth + 4;
// From the right end of the button's gap to the right edge of the group box: 6 + 220 - 60 = 166
// units.
constexpr int kFoundWidth = kGroupX + kGroupWidth - kFoundX;
constexpr int kFullHeight = kFindY + kButtonHeight + 4;

// The id becomes the object name, so a list can be looked up by its number. The size policy keeps
// the size hint from depending on the length of the entries, as device names can be long.
QComboBox* MakeList(QWidget* parent, int id) {
    auto* list = new QComboBox(parent);
    list->setObjectName(QString::number(id));
    list->setMinimumContentsLength(1);
    list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return list;
}

// The label names its list to a screen reader.
void AddLabel(QWidget* parent, const DialogUnits& du, const QString& text, int x, int y, int w,
              QWidget* list) {
    auto* label = new QLabel(text, parent);
    du.Place(label, x, y, w, 8);
    label->setBuddy(list);
}

// Entry index when the list has it, else no selection.
void SelectEntry(QComboBox* list, int index) {
    // Out-of-range numbers are expected here: a device number of 65535, which is what Store leaves
    // in the link for an empty selection, shows as no selection again.
    list->setCurrentIndex(index >= 0 && index < list->count() ? index : -1);
}

// Store saves the text shown in the lists, so the device names in the link and in the settings
// file are cut to 32 characters as well.
QString Truncated(const std::string& name) {
    return QString::fromStdString(name).left(kTextLength);
}

} // namespace

SetupDialog::SetupDialog(QWidget* parent, ProgramState& state, MidiLink& link,
                         MidiSettings& settings)
    : HelpDialog(parent, state, kHelpNumber), link_(link), settings_(settings),
      midiIn_(MakeList(this, kMidiInId)), midiOut_(MakeList(this, kMidiOutId)),
      sysExChannel_(MakeList(this, kSysExChannelId)), audio_(MakeList(this, kAudioId)),
      found_(new QLabel(this)) {
    setWindowTitle(kCaption);
    // Lay has to come before Fill, because it creates the part lists and the audition fields that
    // Fill writes to. The watch starts last, when there is something to refill.
    Lay();
    Fill();
    watch_ = link_.system.WatchDevices([this] {
        // Several device changes in a row queue only one refill: the first sets the flag, and the
        // others find it set until RefillDevices clears it.
        if (!refillPending_.exchange(true)) {
            QMetaObject::invokeMethod(
                this, [this] { RefillDevices(); }, Qt::QueuedConnection);
        }
    });
}

SetupDialog::~SetupDialog() {
    // The watch's callback holds this dialog, so it must be withdrawn before the dialog goes.
    link_.system.UnwatchDevices(watch_);
}

void SetupDialog::Lay() {
    const DialogUnits du(this);
    AddLabel(this, du, QStringLiteral("MIDI In"), 6, kLabelRowY, 70, midiIn_);
    AddLabel(this, du, QStringLiteral("MIDI Out"), 88, kLabelRowY, 70, midiOut_);
    AddLabel(this, du, QStringLiteral("Sys Ex Channel"), 168, kLabelRowY, 58, sysExChannel_);
    du.Place(midiIn_, 6, kTopRowY, 70, kComboHeight);
    du.Place(midiOut_, 88, kTopRowY, 70, kComboHeight);
    du.Place(sysExChannel_, 168, kTopRowY, 58, kComboHeight);

    auto* group = new QGroupBox(QStringLiteral("Part to Midi Channel Mapping"), this);
    du.Place(group, kGroupX, kGroupY, kGroupWidth, kGroupHeight);
    for (int k = 1; k <= kPartCount; ++k) {
        // Parts run left to right, four to a row. Part 6 has column 5 % 4 = 1 and row 5 / 4 = 1,
        // which puts it at x = 14 + 53 = 67 and y = 66.
        const int column = (k - 1) % 4;
        const int x = kPartColumnX + column * kPartColumnStep;
        const int y = kPartRowY[(k - 1) / 4];
        parts_[k - 1] = MakeList(this, kPartIdBase + k);
        du.Place(parts_[k - 1], x + kPartListOffset, y, kPartListWidth, kComboHeight);
        auto* label = new QLabel(QString::number(k), this);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setBuddy(parts_[k - 1]);
        // Takes the list's pixel position and height rather than units of its own, so the number
        // is centred on the list; its width of 10 - 3 = 7 units leaves a gap of 3 before the list.
        label->setGeometry(du.X(x), parts_[k - 1]->y(), du.X(kPartListOffset - 3),
                           parts_[k - 1]->height());
    }

    AddLabel(this, du, QString::fromLatin1(kAudioLabel), kGroupX, kButtonY + 3, kAudioLabelWidth,
             audio_);
    du.Place(audio_, kGroupX + kAudioLabelWidth, kButtonY + 1, kAudioListWidth, kComboHeight);
    LayAudition(du);

    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cancel->setObjectName(QStringLiteral("2"));
    // A push button in a dialog otherwise becomes the default while it has the focus, and Enter
    // would then press it instead of OK. The find button is set the same way.
    cancel->setAutoDefault(false);
    QPushButton* help = MakeHelpButton();
    const std::array<QPushButton*, 3> buttons{ok, cancel, help};
    for (int i = 0; i < 3; ++i) {
        du.Place(buttons[i], kButtonX[i], kButtonY, kButtonWidth, kButtonHeight);
    }
    connect(ok, &QPushButton::clicked, this, [this] {
        // A refused phrase keeps the dialog open with the entries as they are.
        if (Store()) {
            accept();
        }
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* find = new QPushButton(QString::fromLatin1(kFindText), this);
    find->setObjectName(QStringLiteral("find"));
    find->setAutoDefault(false);
    du.Place(find, kGroupX, kFindY, kFindWidth, kButtonHeight);
    connect(find, &QPushButton::clicked, this, &SetupDialog::Find);
    found_->setObjectName(QStringLiteral("found"));
    found_->setWordWrap(true);
    du.Place(found_, kFoundX, kFindY, kFoundWidth, kButtonHeight);
    setFixedSize(du.Size(kWidth, kFullHeight));
    TellUnavailable(du);
}

// One row: what plays and its note; the next: the phrase, for Phrase.
void SetupDialog::LayAudition(const DialogUnits& du) {
    auditionKind_ = MakeList(this, kAuditionKindId);
    auditionKey_ = MakeList(this, kAuditionKeyId);
    auditionVelocity_ = new QSpinBox(this);
    auditionVelocity_->setObjectName(QString::number(kAuditionVelocityId));
    auditionVelocity_->setRange(1, kMaxMidiValue);
    auditionLength_ = new QSpinBox(this);
    auditionLength_->setObjectName(QString::number(kAuditionLengthId));
    auditionLength_->setRange(10, kMaxAuditionMs);
    auditionLength_->setSingleStep(50);
    auditionLength_->setSuffix(QStringLiteral(" ms"));
    auditionPhrase_ = new QLineEdit(this);
    auditionPhrase_->setObjectName(QString::number(kAuditionPhraseId));
    const int y = kAuditionRowY[0];
    const int below = kAuditionRowY[1];
    AddLabel(this, du, QStringLiteral("Auditions &play"), kGroupX, kAuditionY, 80, auditionKind_);
    du.Place(auditionKind_, kGroupX, y, 64, kComboHeight);
    AddLabel(this, du, QStringLiteral("No&te"), 76, y + 2, 20, auditionKey_);
    du.Place(auditionKey_, 96, y, 36, kComboHeight);
    AddLabel(this, du, QStringLiteral("&Velocity"), 140, y + 2, 34, auditionVelocity_);
    // Reaches to the group box's right edge: 6 + 220 - 174 = 52 units. The phrase field below ends
    // at the same edge.
    du.Place(auditionVelocity_, 174, y, kGroupX + kGroupWidth - 174, kComboHeight);
    AddLabel(this, du, QStringLiteral("&Length"), kGroupX, below + 2, 26, auditionLength_);
    du.Place(auditionLength_, kGroupX + 26, below, 46, kComboHeight);
    AddLabel(this, du, QStringLiteral("Ph&rase"), 84, below + 2, 26, auditionPhrase_);
    du.Place(auditionPhrase_, 110, below, kGroupX + kGroupWidth - 110, kComboHeight);
    // A phrase does not use the note and length fields, so they are disabled for it; velocity
    // stays enabled for every kind. This runs only when the index changes, which Fill has to
    // provoke for the first entry.
    const auto showKind = [this](int kind) {
        const bool phrase = kind == static_cast<int>(AuditionKind::Phrase);
        auditionKey_->setEnabled(!phrase);
        auditionLength_->setEnabled(!phrase);
        auditionPhrase_->setEnabled(phrase);
    };
    connect(auditionKind_, &QComboBox::currentIndexChanged, this, showKind);
}

// Why a list may be short: the MIDI systems that were tried and could not be used.
void SetupDialog::TellUnavailable(const DialogUnits& du) {
    const std::vector<std::string> reasons = link_.system.Unavailable();
    // With no reasons there is no label, and the dialog keeps the height Lay gave it.
    if (reasons.empty()) {
        return;
    }
    QStringList phrases;
    for (const std::string& reason : reasons) {
        phrases << QString::fromStdString(reason);
    }
    auto* label =
        new QLabel(QStringLiteral("Not used: ") + phrases.join(QStringLiteral(", ")), this);
    label->setObjectName(QStringLiteral("unavailable"));
    // Below the buttons, so the layout above stays as it is.
    QRect rect = du.Rect(kGroupX, kFullHeight, kGroupWidth, 0);
    label->setWordWrap(true);
    // The wrapped height is known only once the width is, so the rectangle starts with height 0
    // and is stretched here, in pixels.
    rect.setHeight(label->heightForWidth(rect.width()));
    label->setGeometry(rect);
    // Replaces the fixed size set in Lay, so this must run after it; the width stays and the
    // bottom moves to just below the label.
    setFixedSize(width(), rect.bottom() + du.Rect(0, 0, 0, kUnavailableMargin).height());
}

void SetupDialog::FillDevices() {
    for (const std::string& name : link_.system.Inputs()) {
        midiIn_->addItem(Truncated(name));
    }
    for (const std::string& name : link_.system.Outputs()) {
        midiOut_->addItem(Truncated(name));
    }
}

void SetupDialog::RefillDevices() {
    // Cleared before the lists are read, so that a change arriving during the refill queues
    // another one instead of being lost.
    refillPending_.store(false);
    // The selections are remembered by text because rows shift: if the device in row 0 disappears,
    // the one selected in row 1 is found again in row 0. A device that is gone gives -1, no
    // selection.
    const QString in = midiIn_->currentText();
    const QString out = midiOut_->currentText();
    // Must precede the calls below, so that the link's numbers and the refilled lists both follow
    // the new device order.
    link_.system.Refresh();
    // The link's numbers go on naming the devices they named.
    link_.inDevice = static_cast<std::uint16_t>(
        LocateDevice(link_.inDevice, link_.inName, link_.system.Inputs()));
    link_.outDevice = static_cast<std::uint16_t>(
        LocateDevice(link_.outDevice, link_.outName, link_.system.Outputs()));
    midiIn_->clear();
    midiOut_->clear();
    FillDevices();
    midiIn_->setCurrentIndex(midiIn_->findText(in));
    midiOut_->setCurrentIndex(midiOut_->findText(out));
}

void SetupDialog::Fill() {
    FillDevices();
    SelectEntry(midiIn_, link_.inDevice);
    SelectEntry(midiOut_, link_.outDevice);
    for (int id = kFirstShownDeviceId; id < kFirstShownDeviceId + kChannelCount; ++id) {
        sysExChannel_->addItem(QString::number(id));
    }
    SelectEntry(sysExChannel_, link_.deviceId - kMinDeviceId);
    for (int k = 0; k < kPartCount; ++k) {
        for (int channel = 1; channel <= kChannelCount; ++channel) {
            parts_[k]->addItem(QString::number(channel));
        }
        // The link counts channels from 0 and the list shows them from 1, so a stored 9 selects
        // the entry 10.
        SelectEntry(parts_[k], link_.partChannels[k]);
    }
    for (const char* choice : kAudioChoices) {
        audio_->addItem(QString::fromLatin1(choice));
    }
    SelectEntry(audio_, static_cast<int>(settings_.BuiltInAudio()));
    for (const char* kind : kAuditionKinds) {
        auditionKind_->addItem(QString::fromLatin1(kind));
    }
    for (int key = 0; key <= kMaxMidiValue; ++key) {
        // Key 60 gives 60 % 12 = 0 and 60 / 12 - 1 = 4, so C4; the list runs from C-1 for key 0 to
        // G9 for key 127.
        auditionKey_->addItem(
            QStringLiteral("%1%2").arg(kNoteNames[key % kOctave]).arg(key / kOctave - 1));
    }
    const AuditionPhrase& phrase = State().auditionPhrase;
    // Adding the first entry already selected row 0, and selecting it again would send no signal.
    // Going through -1 makes the next line a real change, so the fields are enabled to suit the
    // kind.
    auditionKind_->setCurrentIndex(-1);
    auditionKind_->setCurrentIndex(static_cast<int>(phrase.kind));
    SelectEntry(auditionKey_, phrase.key);
    auditionVelocity_->setValue(phrase.velocity);
    auditionLength_->setValue(phrase.lengthMs);
    auditionPhrase_->setText(QString::fromStdString(phrase.phrase));
}

// Checks the audition before anything is written, so a refusal leaves the program state, the link
// and the settings untouched. Returns whether the choices were taken over.
bool SetupDialog::Store() {
    AuditionPhrase phrase;
    // An empty selection has index -1, which is raised to 0, the first kind; the key and the sound
    // choice are treated alike.
    phrase.kind = static_cast<AuditionKind>(std::max(auditionKind_->currentIndex(), 0));
    phrase.key = std::max(auditionKey_->currentIndex(), 0);
    phrase.velocity = auditionVelocity_->value();
    phrase.lengthMs = auditionLength_->value();
    phrase.phrase = auditionPhrase_->text().toStdString();
    // The call serves here only as a check: its result decides, and the error text it fills in
    // goes into the message.
    if (std::string error; !AuditionNotes(phrase, error)) {
        link_.prompter.Show(
            {QString::fromLatin1(kPhraseWrongText).arg(QString::fromStdString(error)).toStdString(),
             kCaption, PromptIcon::Exclamation, PromptButtons::Ok, PromptButton::Ok, this});
        auditionPhrase_->setFocus();
        return false;
    }
    State().auditionPhrase = phrase;
    settings_.WriteAudition(phrase);
    // With nothing selected the index is -1: the link then holds 65535, while the settings file
    // gets -1.
    link_.inDevice = static_cast<std::uint16_t>(midiIn_->currentIndex());
    settings_.WriteValue(MidiSettings::kMidiIn, midiIn_->currentIndex());
    link_.outDevice = static_cast<std::uint16_t>(midiOut_->currentIndex());
    settings_.WriteValue(MidiSettings::kMidiOut, midiOut_->currentIndex());
    // The reverse of the offset in Fill: the row counts from 0, the id from kMinDeviceId.
    link_.deviceId = static_cast<std::uint8_t>(sysExChannel_->currentIndex() + kMinDeviceId);
    settings_.WriteValue(MidiSettings::kSysExChannel, link_.deviceId);
    for (int k = 1; k <= kPartCount; ++k) {
        link_.partChannels[k - 1] = static_cast<std::uint8_t>(parts_[k - 1]->currentIndex());
        settings_.WriteValue(MidiSettings::PartKey(k), link_.partChannels[k - 1]);
    }
    // The names are kept beside the numbers because a number may name another device once the list
    // changes; RefillDevices passes both to LocateDevice.
    link_.inName = midiIn_->currentText().toStdString();
    settings_.WriteText(MidiSettings::kMidiInName, midiIn_->currentText());
    link_.outName = midiOut_->currentText().toStdString();
    settings_.WriteText(MidiSettings::kMidiOutName, midiOut_->currentText());
    const auto audio = static_cast<AudioChoice>(std::max(audio_->currentIndex(), 0));
    // Only a real change is written and announced, so OK alone does not make the sound reopen. The
    // setting is written first, so that it is already in place when the callback runs.
    if (audio != settings_.BuiltInAudio()) {
        settings_.WriteBuiltInAudio(audio);
        if (State().audioChanged) {
            State().audioChanged();
        }
    }
    return true;
}

// The link's own ports are closed meanwhile: a device opens only once on
// some systems, and the one in use is likely the instrument.
void SetupDialog::Find() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // One open port is enough to count as open; with both closed, the search leaves them closed
    // afterwards.
    const bool wasOpen = link_.inPort.open != 0 || link_.outPort.open != 0;
    CloseInput(link_.system, link_.inPort);
    CloseOutput(link_.system, link_.outPort);
    const FindResult result = FindInstruments(link_.system, link_.clock);
    QApplication::restoreOverrideCursor();
    // The link still names its earlier devices at this point; a found instrument goes only into
    // the lists below.
    if (wasOpen) {
        OpenMidiPorts(link_, this);
    }
    QStringList lines;
    for (const FoundInstrument& found : result.found) {
        lines << QString(kFoundText)
                     .arg(midiOut_->itemText(found.output), midiIn_->itemText(found.input))
                     .arg(found.deviceId + 1);
    }
    if (result.found.empty()) {
        lines << kNoneFoundText;
    } else {
        // All finds are listed in the text, but only the first is selected. The device numbers
        // serve directly as rows.
        const FoundInstrument& first = result.found.front();
        midiOut_->setCurrentIndex(first.output);
        midiIn_->setCurrentIndex(first.input);
        sysExChannel_->setCurrentIndex(first.deviceId - kMinDeviceId);
    }
    for (const UnopenedDevice& device : result.unopened) {
        const QComboBox* list = device.input ? midiIn_ : midiOut_;
        // The driver's own reason is preferred; the text for the error code stands in when there
        // is none.
        lines << QString(kNotOpenedText)
                     .arg(device.input ? "In" : "Out", list->itemText(device.device),
                          QString::fromStdString(device.reason.empty() ? MidiErrorText(device.code)
                                                                       : device.reason));
    }
    found_->setText(lines.join('\n'));
    // The findings may need more lines than the row has.
    const int grown = found_->heightForWidth(found_->width()) - found_->height();
    // Grows only: if the text needs 40 pixels and the label has 28, the label, the position of the
    // row below and the dialog's height each gain 12. Shorter findings later give a negative
    // number and leave the size alone.
    if (grown > 0) {
        found_->resize(found_->width(), found_->height() + grown);
        for (QWidget* below : findChildren<QWidget*>(QStringLiteral("unavailable"))) {
            below->move(below->x(), below->y() + grown);
        }
        setFixedSize(width(), height() + grown);
    }
}

} // namespace varnock
