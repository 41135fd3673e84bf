/*
 * Turns a synth address into words by two lookups: LocateByte finds the spot in memory, FieldAt
 * the parameter there. ControlName and ControlTip both build on this, and NameControl puts their
 * results on a widget.
 */
#include "gui/controls/ControlWords.h"

#include <QWidget>

#include <optional>

#include "core/tone/MemoryWords.h"

namespace varnock {

namespace {

// The record's part where the window does not say it: a tone's partial, a
// part's timbre.
QString Where(const MemorySpot& spot, const ParameterField& field) {
    // A negative partial means the field belongs to none. Partials count from 0, so 1 reads
    // "Partial 2, ".
    if (field.partial >= 0) {
        return QStringLiteral("Partial %1, ").arg(field.partial + 1);
    }
    if (spot.area == MemoryArea::TimbreTemp) {
        return QStringLiteral("Part %1, ").arg(spot.record + 1);
    }
    return {};
}

} // namespace

QString ControlName(SynthAddress address) {
    const MemorySpot spot = LocateByte(address);
    const std::optional<ParameterField> field = FieldAt(spot);
    return field ? Where(spot, *field) + QString::fromStdString(field->name) : QString();
}

QString ControlTip(SynthAddress address, const std::uint8_t* bytes, std::size_t count) {
    const MemorySpot spot = LocateByte(address);
    const std::optional<ParameterField> field = FieldAt(spot);
    // A value needs the whole field from its first byte: a two-byte field gets no tip from its
    // second byte, nor when count is 1.
    if (!field || field->first != spot.offset || count < field->length) {
        return {};
    }
    QString tip = Where(spot, *field) + QString::fromStdString(field->name) + QStringLiteral(": ") +
                  QString::fromStdString(FieldValue(*field, {bytes, count}));
    return tip + QString::fromStdString(std::string(field->unit));
}

void NameControl(QWidget* control, SynthAddress address, const std::uint8_t* bytes,
                 std::size_t count) {
    const QString name = ControlName(address);
    if (name.isEmpty()) {
        return;
    }
    control->setAccessibleName(name);
    // May be empty although the name is not, when the control's bytes do not cover the field from
    // its start.
    control->setToolTip(ControlTip(address, bytes, count));
}

} // namespace varnock
