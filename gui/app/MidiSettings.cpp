#include "gui/app/MidiSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "core/midi/MidiLink.h"
#include "core/synth/MemoryMap.h"

namespace varnock {

namespace {

constexpr const char* kSection = "MIDI";
constexpr int kPartKeyDigit = 4; // "PartX": the X
constexpr int kMaxChannel = 15;

QString SectionKey(const QString& key) {
    return QStringLiteral("%1/%2").arg(kSection, key);
}

} // namespace

MidiSettings::MidiSettings(const QString& filePath) : settings_(filePath, QSettings::IniFormat) {}

QString MidiSettings::ConfigDir() {
    const QString fromEnv = qEnvironmentVariable("VARNOCK_CONFIG_DIR");
    if (!fromEnv.isEmpty()) {
        return fromEnv;
    }
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/varnock");
}

QString MidiSettings::DefaultFilePath() {
    return QDir(ConfigDir()).absoluteFilePath(kFileName);
}

QString MidiSettings::PartKey(int part) {
    QString key = QStringLiteral("PartX");
    key[kPartKeyDigit] = QChar('0' + part);
    return key;
}

bool MidiSettings::IsSetUp() const {
    return ReadInt(kSysExChannel, 0) != 0;
}

void MidiSettings::Load(MidiLink& link) const {
    const int id = ReadInt(kSysExChannel, kDefaultDeviceId);
    link.deviceId = id >= kMinDeviceId && id <= kMaxDeviceId ? id : kDefaultDeviceId;
    for (int k = 1; k <= kPartCount; ++k) {
        const int channel = ReadInt(PartKey(k), 0);
        link.partChannels[k - 1] = channel >= 0 && channel <= kMaxChannel ? channel : 0;
    }
    // -1 (no device was there to choose) is kept: opening it fails and says so.
    link.inDevice = static_cast<std::uint16_t>(ReadInt(kMidiIn, 0));
    link.outDevice = static_cast<std::uint16_t>(ReadInt(kMidiOut, 0));
}

void MidiSettings::WriteDefaults(const MidiLink& link) {
    WriteValue(kSysExChannel, link.deviceId);
    for (int k = 1; k <= kPartCount; ++k) {
        WriteValue(PartKey(k), link.partChannels[k - 1]);
    }
}

void MidiSettings::WriteNotSetUp() {
    WriteValue(kSysExChannel, 0);
}

bool MidiSettings::BuiltInWireTiming() const {
    return settings_.value(kBuiltInWireTiming).toString() == QStringLiteral("1");
}

void MidiSettings::WriteValue(const QString& key, int value) {
    WriteText(key, QString::number(value));
}

void MidiSettings::WriteText(const QString& key, const QString& text) {
    QDir().mkpath(QFileInfo(settings_.fileName()).absolutePath());
    settings_.setValue(SectionKey(key), text);
    settings_.sync();
}

QString MidiSettings::ReadText(const QString& key) const {
    settings_.sync();
    return settings_.value(SectionKey(key)).toString();
}

int MidiSettings::ReadInt(const QString& key, int fallback) const {
    bool ok = false;
    const int value = ReadText(key).trimmed().toInt(&ok);
    return ok ? value : fallback;
}

int ResolveDevice(int storedIndex, const QString& storedName, const QStringList& names) {
    if (storedName.isEmpty()) {
        return storedIndex;
    }
    if (storedIndex >= 0 && storedIndex < names.size() && names[storedIndex] == storedName) {
        return storedIndex;
    }
    const int moved = names.indexOf(storedName);
    return moved >= 0 ? moved : storedIndex;
}

} // namespace varnock
