#pragma once

#include <functional>
#include <string>

#include "core/midi/MidiSystem.h"

namespace varnock::testsupport {

// The first input (input true) or output of system whose name matches; -1
// when it lists none.
inline int FindDevice(MidiSystem& system, bool input,
                      const std::function<bool(const std::string&)>& matches) {
    const int count = input ? system.InputCount() : system.OutputCount();
    for (int i = 0; i < count; ++i) {
        std::string name;
        input ? system.InputName(i, name) : system.OutputName(i, name);
        if (matches(name)) {
            return i;
        }
    }
    return -1;
}

} // namespace varnock::testsupport
