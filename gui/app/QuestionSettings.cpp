/*
 * Loads the overwrite question's setting into the program state, asking when the key is absent,
 * and stores 0 once asking is stopped.
 */
#include "gui/app/QuestionSettings.h"

#include "gui/state/ProgramState.h"

namespace varnock {

QuestionSettings::QuestionSettings(const QString& filePath)
    : settings_(filePath, QSettings::IniFormat) {}

void QuestionSettings::Apply(ProgramState& state) {
    state.askBeforeOverwrite = settings_.value(kAskBeforeOverwrite, 1).toInt() != 0;
    // The callback holds this object, which must therefore outlive the state's use of it.
    state.askingStopped = [this] {
        settings_.setValue(kAskBeforeOverwrite, 0);
        settings_.sync();
    };
}

} // namespace varnock
