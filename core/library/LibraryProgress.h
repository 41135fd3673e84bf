#pragma once

namespace varnock {

// Told how far a long load or save has come, so the GUI and the command line
// can show it. done runs from 0 to total.
class LibraryProgress {
  public:
    virtual ~LibraryProgress() = default;
    virtual void Progress(int done, int total) = 0;
};

} // namespace varnock
