#pragma once

namespace varnock {

// The instrument's two modes, as the front panel switches them.
enum class SynthMode : int { MultiTimbral = 0, Performance = 1 };

} // namespace varnock
