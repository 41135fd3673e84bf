#pragma once

#include <QSettings>
#include <QString>
#include <QStringList>

#include <cstdint>

#include "core/keyboard/AuditionPhrase.h"
#include "core/sound/AudioChoice.h"
#include "core/synth/SynthMode.h"

namespace varnock {

struct MidiLink;
class Prompter;

// The [MIDI] section of QUILLAN.INI, and the built-in instrument's
// [VirtualD10] one. Every value is a decimal text, and every
// write is one key written through to the file on its own, so a run that
// stops half-way leaves the keys written so far.
class MidiSettings {
  public:
    static constexpr const char* kFileName = "QUILLAN.INI";
    static constexpr const char* kSysExChannel = "SysExChannel";
    static constexpr const char* kMidiIn = "MidiIn";
    static constexpr const char* kMidiOut = "MidiOut";
    // The devices' names next to their indices: indices move when a USB
    // interface is plugged in, names do not.
    static constexpr const char* kMidiInName = "MidiInName";
    static constexpr const char* kMidiOutName = "MidiOutName";
    // The most the backups folder may hold, in megabytes.
    static constexpr const char* kBackupCapMb = "BackupCapMB";
    // 0 leaves stores unverified.
    static constexpr const char* kVerifyWrites = "VerifyWrites";
    static constexpr const char* kBuiltInWireTiming = "VirtualD10/WireTiming";
    // The mode last chosen on the built-in instrument's panel: 1 Performance, 0 Multi-Timbral.
    static constexpr const char* kBuiltInMode = "VirtualD10/Mode";
    // Where the built-in instrument's sound goes: jack, desktop or off.
    static constexpr const char* kBuiltInAudio = "VirtualD10/Audio";
    // What every audition plays: Kind note, chord or phrase, Key and
    // Velocity 0-127, Length in milliseconds, and Phrase for the phrase.
    static constexpr const char* kAuditionKind = "Audition/Kind";
    static constexpr const char* kAuditionKey = "Audition/Key";
    static constexpr const char* kAuditionVelocity = "Audition/Velocity";
    static constexpr const char* kAuditionLength = "Audition/Length";
    static constexpr const char* kAuditionPhrase = "Audition/Phrase";

    // prompter, when given, hears once that the settings cannot be saved.
    explicit MidiSettings(const QString& filePath, Prompter* prompter = nullptr);

    // $VARNOCK_CONFIG_DIR, else the user's configuration directory, + QUILLAN.INI.
    static QString DefaultFilePath();
    static QString ConfigDir();
    // "Part1" .. "Part8"; part is 1-based.
    static QString PartKey(int part);

    QString FilePath() const { return settings_.fileName(); }
    // The backups folder beside the file.
    QString BackupFolderPath() const;
    std::uint64_t BackupCapBytes() const;
    bool VerifyWrites() const;

    // A SysExChannel of 0, or none, means the program has not been set up.
    bool IsSetUp() const;
    // Reads device id, part channels and device indices; a hand-edited value
    // outside its range reads as the key's default, a device index as no device.
    void Load(MidiLink& link) const;
    // SysExChannel and Part1 to Part8 from link.
    void WriteDefaults(const MidiLink& link);
    // So that the next start runs Setup again.
    void WriteNotSetUp();
    void WriteValue(const QString& key, int value);
    void WriteText(const QString& key, const QString& text);
    QString ReadText(const QString& key) const;
    // WireTiming=1: the built-in instrument takes as long as a real cable.
    bool BuiltInWireTiming() const;
    SynthMode BuiltInMode() const;
    void WriteBuiltInMode(SynthMode mode);
    // Desktop when unset or not one of the three words.
    AudioChoice BuiltInAudio() const;
    void WriteBuiltInAudio(AudioChoice choice);
    // A value missing or out of its range reads as the default's.
    AuditionPhrase Audition() const;
    void WriteAudition(const AuditionPhrase& phrase);

  private:
    std::uint16_t ReadDevice(const QString& key) const;
    int ReadInt(const QString& key, int fallback) const;
    // key with its section.
    void WriteKey(const QString& key, const QString& text);
    void TellUnsaved();

    mutable QSettings settings_;
    Prompter* prompter_;
    bool unsavedTold_ = false;
};

// The index to open for a stored device: the stored index while it still
// names storedName (or no name was stored), else the index that now carries
// storedName, else the stored index.
int ResolveDevice(int storedIndex, const QString& storedName, const QStringList& names);

} // namespace varnock
