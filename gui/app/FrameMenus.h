#pragma once

#include "core/synth/SynthMode.h"

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace varnock {

// "COMMANDS": the frame's menu bar, and the history's "Histor&y" menu before
// "&Help". Every item carries its command id as its data.
void BuildCommandsMenu(QMenuBar* bar);

// "TONE_MULTI" ("Part &1" .. "Part &8") or "TONE_PERF" ("Upper", "Lower"),
// titled "&Tone".
QMenu* MakeToneMenu(SynthMode mode, QWidget* parent);

// The item of command id anywhere in the bar's menus, or nullptr.
QAction* FindCommand(const QMenuBar* bar, int id);
// The menu that holds the item of command id, or nullptr (top level too).
QMenu* MenuOfCommand(const QMenuBar* bar, int id);

} // namespace varnock
