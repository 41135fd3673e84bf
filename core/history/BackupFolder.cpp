#include "core/history/BackupFolder.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/library/AtomicFileSink.h"
#include "core/library/ExclusiveFileWriter.h"
#include "core/midi/SysExMessage.h"

namespace varnock {
namespace {

namespace fs = std::filesystem;

// Characters a file name may not hold become underscores.
std::string FileSafe(std::string text) {
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '/' || c < ' '; }, '_');
    return text;
}

} // namespace

std::string BackupFileName(const SlotRecord& record, const std::string& name, std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H-%M-%S", &local);
    std::string file = std::string(stamp) + " " + SlotText(record.kind, record.slot);
    if (!name.empty()) {
        file += " " + FileSafe(name);
    }
    return file + ".syx";
}

BackupFolder::BackupFolder(std::string folder, std::uint64_t capBytes)
    : folder_(std::move(folder)), capBytes_(capBytes) {}

std::string BackupFolder::Write(const SlotRecord& record, const std::string& name,
                                std::time_t when) {
    std::error_code error;
    fs::create_directories(folder_, error);
    std::string path = (fs::path(folder_) / BackupFileName(record, name, when)).string();
    std::vector<std::uint8_t> message(record.before.size() + SysExMessage::kDataOverhead);
    const int length = EncodeMessage(kDefaultDeviceId, message.data(), record.before.data(),
                                     static_cast<int>(record.before.size()), SysExMessage::kDT1,
                                     SlotAddress(record.kind, record.slot));
    AtomicFileSink sink(path);
    ExclusiveFileWriter writer(sink);
    if (!sink.Open() || writer.WriteBlock(message.data(), length) != kBlockWritten ||
        !sink.Commit()) {
        return {};
    }
    Prune();
    return path;
}

void BackupFolder::Prune() const {
    std::error_code error;
    std::vector<fs::path> files;
    std::uint64_t total = 0;
    for (const auto& entry : fs::directory_iterator(folder_, error)) {
        if (entry.is_regular_file(error) && entry.path().extension() == ".syx") {
            files.push_back(entry.path());
            total += entry.file_size(error);
        }
    }
    // The names begin with their time, so name order is age order.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        if (total <= capBytes_) {
            break;
        }
        const std::uint64_t size = fs::file_size(file, error);
        if (fs::remove(file, error)) {
            total -= size;
        }
    }
}

} // namespace varnock
