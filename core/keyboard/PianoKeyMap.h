#pragma once

#include <array>
#include <cstdint>

namespace varnock {

// The row of computer keys that plays the piano: PC set-1 scan codes, so a
// key plays by its place on the keyboard whatever character it types; on a
// US layout they are kPianoRowOnUsLayout, C up to the G above.
constexpr std::array<int, 20> kPianoKeyMap{16, 3,  17, 4,  18, 19, 6,  20, 7,  21,
                                           8,  22, 23, 10, 24, 11, 25, 26, 13, 27};
constexpr const char* kPianoRowOnUsLayout = "Q 2 W 3 E R 5 T 6 Y 7 U I 9 O 0 P [ = ]";

// Map position 0 reaches this key of the piano at octave offset 0 (middle C).
constexpr int kPianoMapFirstKey = 24;

// The map position of scanCode, or -1 when the key plays nothing.
int PianoMapPosition(int scanCode);

// X11 and Wayland key codes are the Linux input codes plus 8, and those
// equal the PC set-1 scan codes on the main block. 0 when there is none.
int ScanCodeFromXkb(std::uint32_t keycode);

} // namespace varnock
