// The built-in instrument's start on whatever lies where its state file
// should be: a file of arbitrary bytes, a folder, a FIFO, links, a file
// too large, nothing. The first byte chooses the object, the rest is its
// contents. Only a whole, readable state file may be taken; anything else
// must be kept aside untouched while the instrument starts from the
// factory memory, and the next save must write a file that reads back.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "core/instrument/StateFile.h"
#include "core/instrument/StateKeeper.h"
#include "core/instrument/VirtualD10Device.h"
#include "core/midi/Clock.h"

namespace varnock {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

enum class Kind { Regular, Folder, LinkToFile, DanglingLink, Fifo, TooLarge, LinkToFolder, None };
constexpr int kKinds = 8;

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

class StillClock : public Clock {
  public:
    std::uint32_t Milliseconds() override { return 0; }
    bool WaitUntil(std::unique_lock<std::mutex>&, std::condition_variable&, std::uint32_t,
                   const std::function<bool()>& ready) override {
        return ready();
    }
    void Sleep(std::uint32_t) override {}
};

// Under TMPDIR, which tools/run-fuzz.sh points into its build folder and
// empties, so a run that ends by a crash or a kill leaves nothing behind.
const fs::path& WorkFolder() {
    static const fs::path folder = [] {
        std::string name = (fs::temp_directory_path() / "fuzz-state-file-XXXXXX").string();
        Check(::mkdtemp(name.data()) != nullptr);
        std::atexit([] { fs::remove_all(WorkFolder()); });
        return fs::path(name);
    }();
    return folder;
}

void WriteFile(const fs::path& path, std::span<const std::uint8_t> bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

Bytes ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void Make(Kind kind, const fs::path& path, std::span<const std::uint8_t> contents) {
    const fs::path other = WorkFolder() / "other";
    switch (kind) {
    case Kind::Regular:
        WriteFile(path, contents);
        break;
    case Kind::Folder:
        fs::create_directory(path);
        break;
    case Kind::LinkToFile:
        WriteFile(other, contents);
        fs::create_symlink(other, path);
        break;
    case Kind::DanglingLink:
        fs::create_symlink(other, path);
        break;
    case Kind::Fifo:
        Check(::mkfifo(path.c_str(), 0600) == 0);
        break;
    case Kind::TooLarge:
        WriteFile(path, contents);
        fs::resize_file(path, kMaxStateFileSize + 1);
        break;
    case Kind::LinkToFolder:
        fs::create_directory(other);
        fs::create_symlink(other, path);
        break;
    case Kind::None:
        break;
    }
}

std::vector<fs::path> KeptFiles() {
    std::vector<fs::path> kept;
    for (const auto& entry : fs::directory_iterator(WorkFolder())) {
        if (entry.path().filename().string().starts_with("state.syx.bad-")) {
            kept.push_back(entry.path());
        }
    }
    return kept;
}

bool SameMemory(VirtualD10Device& device, const VirtualD10& expected) {
    return device.With([&](VirtualD10& d) {
        for (const AreaLayout& layout : kInstrumentAreas) {
            const auto a = d.Memory().Bytes(layout.area);
            const auto b = expected.Memory().Bytes(layout.area);
            if (!std::equal(a.begin(), a.end(), b.begin(), b.end())) {
                return false;
            }
        }
        return true;
    });
}

// Factory memory is slow to make under the sanitizers: one instrument for
// all runs, put back to the factory state before each.
VirtualD10Device& Device() {
    static VirtualD10Device device({}, {}, [](std::span<const std::uint8_t>) {});
    return device;
}

const VirtualD10& Factory() {
    static const VirtualD10 factory;
    return factory;
}

} // namespace
} // namespace varnock

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace varnock;
    if (size == 0) {
        return 0;
    }
    const Kind kind = static_cast<Kind>(data[0] % kKinds);
    const std::span<const std::uint8_t> contents(data + 1, size - 1);
    for (const auto& entry : fs::directory_iterator(WorkFolder())) {
        fs::remove_all(entry.path());
    }
    const fs::path path = WorkFolder() / "state.syx";
    Make(kind, path, contents);
    const fs::file_status before = fs::symlink_status(path);

    VirtualD10Device& device = Device();
    device.With([](VirtualD10& d) { d = Factory(); });
    VirtualD10 decoded = Factory();
    const bool readable = kind == Kind::Regular && contents.size() <= kMaxStateFileSize &&
                          DecodeState(decoded, contents) == FileStatus::Read;

    StillClock clock;
    StateKeeper keeper(device, path.string(), clock);
    const std::vector<std::string> notices = keeper.TakeNotices();
    const std::vector<fs::path> kept = KeptFiles();
    if (readable || kind == Kind::None) {
        Check(notices.empty() && kept.empty());
        Check(SameMemory(device, readable ? decoded : Factory()));
        if (readable) {
            Check(ReadFile(path) == Bytes(contents.begin(), contents.end()));
        }
    } else {
        Check(notices.size() == 1 && kept.size() == 1);
        Check(!fs::exists(fs::symlink_status(path)));
        Check(fs::symlink_status(kept[0]).type() == before.type());
        if (kind == Kind::Regular) {
            Check(ReadFile(kept[0]) == Bytes(contents.begin(), contents.end()));
        }
        Check(SameMemory(device, Factory()));
    }

    device.With([](VirtualD10& d) { d.Memory().Bytes(InstrumentArea::System)[0] ^= 1; });
    Check(keeper.Flush());
    Check(fs::is_regular_file(fs::symlink_status(path)));
    VirtualD10 reloaded = Factory();
    Check(LoadStateFile(reloaded, path.string()) == FileStatus::Read);
    Check(SameMemory(device, reloaded));
    if (kind == Kind::LinkToFile) {
        Check(ReadFile(WorkFolder() / "other") == Bytes(contents.begin(), contents.end()));
    }
    return 0;
}
