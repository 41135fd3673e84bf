#pragma once

#include <optional>
#include <string_view>

#include "core/instrument/VirtualD10.h"
#include "core/library/LibraryList.h"

namespace varnock {

// Which sound of a library a render plays.
enum class RenderKind { Tone, Timbre, Patch };

struct RenderChoice {
    RenderKind kind = RenderKind::Tone;
    int group = 0;  // tone: a, b, i, r as 0-3
    int number = 0; // tone: 0-63; timbre and patch: memory slot 0-127
};

// "i05" (a tone: group a, b, i or r, then 1-64), "A11-1" or "A11" (a
// timbre or patch memory slot as its label gives it: bank, group 1-8,
// number 1-8, and the slot's number when given, which must agree).
std::optional<RenderChoice> ParseRenderChoice(RenderKind kind, std::string_view text);

// Every data set of the library into the instrument's memory, as a load
// would send it.
void LoadIntoInstrument(VirtualD10& instrument, const LibraryList& library);

// Makes the choice the instrument's sound: a tone or timbre on part 1 in
// Multi-Timbral mode, a patch in Performance mode. Part 1 gets every
// partial, so a chord is not cut short by its reserve. The channel the
// sound listens on.
int PlayChoice(VirtualD10& instrument, const RenderChoice& choice);

} // namespace varnock
