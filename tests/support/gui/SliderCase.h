#pragma once

#include <QString>

#include <cstdint>

#include "core/synth/SynthAddress.h"
#include "tests/support/gui/EditorRig.h"

class QWidget;

namespace varnock {
class DialogUnits;
}

namespace varnock::testsupport {

enum class Area { System, Patch, Timbre };

struct Place {
    int x;
    int y;
    int width;
    int height;
};

// One slider of a window's table: a line step from start stores and sends
// stored, and the value text textId (0: none) then reads text.
struct SliderCase {
    int id;
    Area area;
    int byte;
    SynthAddress address;
    int start;
    int stored;
    int textId;
    const char* text;
    Place place;
    int part = 0; // Timbre: the part timbre holding the byte
};

std::uint8_t& ByteOf(SynthMemory& memory, const SliderCase& c);
// QTest checks; the caller looks at QTest::currentTestFailed().
void CheckLineStep(EditorRig& rig, QWidget& window, const SliderCase& c);
void CheckPlace(QWidget& window, const DialogUnits& du, int id, const Place& place);
void CheckOneByteSent(EditorRig& rig, SynthAddress address, int value);

QString TextOf(QWidget& window, int id);
void SetName(std::uint8_t* at, const char* text, int length);

} // namespace varnock::testsupport
