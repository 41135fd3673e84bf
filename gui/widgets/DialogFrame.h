#pragma once

#include <Qt>

namespace varnock {

// What the window manager puts around every dialog and box of the program:
// a title and a close button, no minimise or maximise. Without
// CustomizeWindowHint it would offer them all.
constexpr Qt::WindowFlags kDialogFrame = Qt::Dialog | Qt::CustomizeWindowHint |
                                         Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                         Qt::WindowCloseButtonHint;

} // namespace varnock
