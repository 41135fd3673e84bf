#pragma once

#include <string>

namespace varnock {

// libjack reports failures through a process-wide error function; what it
// said last on this thread is kept to explain a failure in its own words.
// Installing the functions also keeps libjack quiet on the terminal, where
// "no server running" is normal on many machines.
void SilenceJack();
void ClearJackComplaint();
// What libjack said last on this thread, or fallback when it said nothing.
std::string JackComplaint(const std::string& fallback);

} // namespace varnock
