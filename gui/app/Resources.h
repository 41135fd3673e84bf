#pragma once

namespace varnock {

// Registers the logo and cursor images built into the GUI library (a static
// library's resources are not registered on their own) and makes the logo the
// icon of every window, those made before included.
void LoadResources();

} // namespace varnock
