#pragma once

#include <filesystem>
#include <string>

namespace varnock::testsupport {

// A path under the system's temporary folder named after this process and
// the running test, so parallel runs never share it; nothing is there when
// it is made, and whatever the test left there goes with it.
class ScratchFolder {
  public:
    explicit ScratchFolder(const std::string& prefix);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }

  private:
    std::filesystem::path path_;
};

} // namespace varnock::testsupport
