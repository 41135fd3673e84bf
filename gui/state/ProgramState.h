#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/history/BackedUpStore.h"
#include "core/keyboard/AuditionPhrase.h"
#include "core/keyboard/KeyboardSwitch.h"

namespace varnock {

class HelpWindow;

// The program-wide state of one run, owned by the application and handed by
// reference to the windows and dialogs that read or change it.
struct ProgramState {
    // The help topic in force; 0 means none.
    std::uint32_t helpContext = 0;
    // The one saved copy a dialog keeps while it replaces helpContext; the
    // savings do not nest.
    std::uint32_t savedHelpContext = 0;
    std::string helpFilePath;
    // QUILLAN.INI; empty when the run keeps no settings.
    std::string settingsPath;
    // While off the computer-keyboard piano plays nothing.
    KeyboardSwitch keyboardEnabled;
    HelpWindow* help = nullptr;
    // What every audition plays.
    AuditionPhrase auditionPhrase;
    // The session's history and backups; none in a dialog shown on its own.
    StoreGuards storeGuards;
    // Stores and library loads ask before they overwrite the instrument's
    // memory until the user says not to; askingStopped keeps that choice.
    bool askBeforeOverwrite = true;
    std::function<void()> askingStopped;
    // Setup has changed where the built-in instrument's sound goes; unset,
    // nothing follows the change until the next start.
    std::function<void()> audioChanged;
    // Tells the user that a store, load or save has finished; unset, nobody is told.
    std::function<void(const std::string&)> confirmDone;

    void ConfirmDone(const std::string& text) const {
        if (confirmDone) {
            confirmDone(text);
        }
    }
};

} // namespace varnock
