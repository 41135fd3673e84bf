/*
 * Keeps the program's settings as texts in an INI file and turns them into checked values. Reads
 * through ReadText sync with the file first, then replace unreadable or out-of-range values with a
 * default, so callers need no checks of their own. Writes all end in WriteKey, which creates the
 * folder, stores one key and syncs at once; a failure is told to the user through the prompter.
 * Keys of the MIDI section get their prefix from SectionKey, while the other keys already carry
 * their section and must bypass it.
 */
#include "gui/app/MidiSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "core/history/BackupFolder.h"
#include "core/midi/MidiLink.h"
#include "core/midi/Prompter.h"
#include "core/synth/MemoryMap.h"

namespace varnock {

namespace {

constexpr const char* kSection = "MIDI";
constexpr int kPartKeyDigit = 4; // "PartX": the X
// Channels are stored counted from 0, so 0 to 15 covers the sixteen MIDI channels.
constexpr int kMaxChannel = 15;
// How an index of -1 (no device was there to choose) lies in the link's 16 bits.
constexpr int kNoDeviceChosen = 0xFFFF;

QString SectionKey(const QString& key) {
    return QStringLiteral("%1/%2").arg(kSection, key);
}

} // namespace

MidiSettings::MidiSettings(const QString& filePath, Prompter* prompter)
    : settings_(filePath, QSettings::IniFormat), prompter_(prompter) {}

// An empty variable counts as unset. A set one is taken as the folder itself, with no "/varnock"
// added.
QString MidiSettings::ConfigDir() {
    QString fromEnv = qEnvironmentVariable("VARNOCK_CONFIG_DIR");
    if (!fromEnv.isEmpty()) {
        return fromEnv;
    }
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/varnock");
}

QString MidiSettings::DefaultFilePath() {
    return QDir(ConfigDir()).absoluteFilePath(kFileName);
}

// Overwrites the X at index 4, so part 3 gives "Part3". There is room for one digit only, so part
// must stay within 1 to 9.
QString MidiSettings::PartKey(int part) {
    QString key = QStringLiteral("PartX");
    key[kPartKeyDigit] = QChar('0' + part);
    return key;
}

// The fallback is 0 here, unlike in Load, so a missing or unreadable value counts as not set up
// instead of passing for the default device id.
bool MidiSettings::IsSetUp() const {
    return ReadInt(kSysExChannel, 0) != 0;
}

void MidiSettings::Load(MidiLink& link) const {
    const int id = ReadInt(kSysExChannel, kDefaultDeviceId);
    link.deviceId = id >= kMinDeviceId && id <= kMaxDeviceId ? id : kDefaultDeviceId;
    // Parts count from 1 in the file and from 0 in the link: "Part1" fills partChannels[0]. A
    // stored channel of 16 reads as 0.
    for (int k = 1; k <= kPartCount; ++k) {
        const int channel = ReadInt(PartKey(k), 0);
        link.partChannels[k - 1] = channel >= 0 && channel <= kMaxChannel ? channel : 0;
    }
    link.inDevice = ReadDevice(kMidiIn);
    link.outDevice = ReadDevice(kMidiOut);
}

void MidiSettings::WriteDefaults(const MidiLink& link) {
    WriteValue(kSysExChannel, link.deviceId);
    for (int k = 1; k <= kPartCount; ++k) {
        WriteValue(PartKey(k), link.partChannels[k - 1]);
    }
}

// Clears only the device id, so the part channels and devices stay in the file.
void MidiSettings::WriteNotSetUp() {
    WriteValue(kSysExChannel, 0);
}

bool MidiSettings::BuiltInWireTiming() const {
    return settings_.value(kBuiltInWireTiming).toString() == QStringLiteral("1");
}

void MidiSettings::WriteValue(const QString& key, int value) {
    WriteText(key, QString::number(value));
}

SynthMode MidiSettings::BuiltInMode() const {
    // Any text but "1", a missing key included, reads as Multi-Timbral.
    return settings_.value(kBuiltInMode).toString() == QStringLiteral("1")
               ? SynthMode::Performance
               : SynthMode::MultiTimbral;
}

void MidiSettings::WriteBuiltInMode(SynthMode mode) {
    // The number of the enumerator goes into the file, so Performance has to keep the value 1 that
    // BuiltInMode looks for.
    WriteKey(kBuiltInMode, QString::number(static_cast<int>(mode)));
}

AudioChoice MidiSettings::BuiltInAudio() const {
    settings_.sync();
    const auto choice = ParseAudioChoice(settings_.value(kBuiltInAudio).toString().toStdString());
    return choice ? *choice : AudioChoice::Desktop;
}

void MidiSettings::WriteBuiltInAudio(AudioChoice choice) {
    const std::string_view word = AudioChoiceWord(choice);
    // A string_view need not end in a null character, so its length is passed along.
    WriteKey(kBuiltInAudio, QString::fromUtf8(word.data(), static_cast<qsizetype>(word.size())));
}

namespace {

// Indexed by the value of AuditionKind both when reading and writing, so the words must stay in
// the order of the enumerators.
constexpr const char* kKindWords[] = {"note", "chord", "phrase"};
constexpr int kMaxMidiValue = 127;

} // namespace

AuditionPhrase MidiSettings::Audition() const {
    settings_.sync();
    // Starts from the default phrase; each value below replaces its default only if it is valid,
    // so one bad key does not spoil the others.
    AuditionPhrase phrase;
    const QString kind = settings_.value(kAuditionKind).toString();
    for (int k = 0; k < 3; ++k) {
        if (kind == QLatin1String(kKindWords[k])) {
            phrase.kind = static_cast<AuditionKind>(k);
        }
    }
    // ReadInt would put the MIDI section in front of the key, so these keys are read directly. A
    // velocity of 0 falls back to the default; in MIDI, a note-on with velocity 0 means note off.
    const auto read = [this](const char* key, int fallback, int low, int high) {
        bool ok = false;
        const int value = settings_.value(key).toString().trimmed().toInt(&ok);
        return ok && value >= low && value <= high ? value : fallback;
    };
    phrase.key = read(kAuditionKey, phrase.key, 0, kMaxMidiValue);
    phrase.velocity = read(kAuditionVelocity, phrase.velocity, 1, kMaxMidiValue);
    phrase.lengthMs = read(kAuditionLength, phrase.lengthMs, 1, kMaxAuditionMs);
    // Tests for the key and not for a text, so a phrase stored as empty stays empty and only a
    // missing one takes the default.
    if (settings_.contains(kAuditionPhrase)) {
        phrase.phrase = settings_.value(kAuditionPhrase).toString().toStdString();
    }
    return phrase;
}

void MidiSettings::WriteAudition(const AuditionPhrase& phrase) {
    WriteKey(kAuditionKind, QString::fromLatin1(kKindWords[static_cast<int>(phrase.kind)]));
    WriteKey(kAuditionKey, QString::number(phrase.key));
    WriteKey(kAuditionVelocity, QString::number(phrase.velocity));
    WriteKey(kAuditionLength, QString::number(phrase.lengthMs));
    WriteKey(kAuditionPhrase, QString::fromStdString(phrase.phrase));
}

void MidiSettings::WriteText(const QString& key, const QString& text) {
    WriteKey(SectionKey(key), text);
}

void MidiSettings::WriteKey(const QString& key, const QString& text) {
    // The folder may not exist yet on a first run, and QSettings needs it for the file.
    QDir().mkpath(QFileInfo(settings_.fileName()).absolutePath());
    settings_.setValue(key, text);
    // The status is only meaningful after the sync, because setValue alone changes the value in
    // memory.
    settings_.sync();
    if (settings_.status() != QSettings::NoError) {
        TellUnsaved();
    }
}

// Once per run: every later write fails the same way.
void MidiSettings::TellUnsaved() {
    if (unsavedTold_ || prompter_ == nullptr) {
        return;
    }
    // Set before the box is shown, as events run while it waits and another failing write would
    // otherwise open a second one.
    unsavedTold_ = true;
    prompter_->Show({.text = QStringLiteral("The settings cannot be saved in %1; changes last "
                                            "only until Varnock ends.")
                                 .arg(QDir::toNativeSeparators(settings_.fileName()))
                                 .toStdString(),
                     .caption = kProgramCaption,
                     .icon = PromptIcon::Exclamation});
}

// Follows the settings file, so a folder chosen through the environment variable moves the backups
// too.
QString MidiSettings::BackupFolderPath() const {
    return QFileInfo(FilePath()).absoluteDir().absoluteFilePath(QStringLiteral("backups"));
}

std::uint64_t MidiSettings::BackupCapBytes() const {
    constexpr int kDefaultCapMb = static_cast<int>(kDefaultBackupCap / kMegabyte);
    const int megabytes = ReadInt(kBackupCapMb, kDefaultCapMb);
    // Zero, negative and unreadable caps all give the default. The cast comes before the
    // multiplication, so a cap of several thousand megabytes does not overflow an int.
    return static_cast<std::uint64_t>(megabytes > 0 ? megabytes : kDefaultCapMb) * kMegabyte;
}

// On unless the file holds a plain 0; missing or unreadable text reads as 1.
bool MidiSettings::VerifyWrites() const {
    return ReadInt(kVerifyWrites, 1) != 0;
}

QString MidiSettings::ReadText(const QString& key) const {
    // Takes in changes made to the file since the last read, by hand or by another process. This
    // is why settings_ is mutable.
    settings_.sync();
    return settings_.value(SectionKey(key)).toString();
}

// -1 and every index no device can have (one that would wrap round to an
// existing device) read as no device: opening it fails and says so.
std::uint16_t MidiSettings::ReadDevice(const QString& key) const {
    // A missing or unreadable key gives device 0, not "no device". A stored 65536, which 16 bits
    // would turn into 0, becomes 0xFFFF instead.
    const int index = ReadInt(key, 0);
    return static_cast<std::uint16_t>(index >= 0 && index < kNoDeviceChosen ? index
                                                                            : kNoDeviceChosen);
}

int MidiSettings::ReadInt(const QString& key, int fallback) const {
    bool ok = false;
    const int value = ReadText(key).trimmed().toInt(&ok);
    return ok ? value : fallback;
}

// names must be in device order, since the result is an index into it. With index 1 stored for "B"
// and the list now "B", "A", index 1 no longer matches and the result is 0.
int ResolveDevice(int storedIndex, const QString& storedName, const QStringList& names) {
    std::vector<std::string> devices;
    for (const QString& name : names) {
        devices.push_back(name.toStdString());
    }
    return LocateDevice(storedIndex, storedName.toStdString(), devices);
}

} // namespace varnock
