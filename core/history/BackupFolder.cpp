/*
 * Saves the old bytes of a store or a load as SysEx files and keeps the folder within its size
 * cap. Write and WriteLoad differ in how they name the file and gather records; both end in
 * WriteFile, which encodes the data, commits the file and then prunes. Pruning takes age from the
 * file names, not from file dates. An empty returned path is how a caller learns of a failed
 * write.
 */
#include "core/history/BackupFolder.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/library/AtomicFileSink.h"
#include "core/library/ExclusiveFileWriter.h"
#include "core/library/LibraryLoad.h"
#include "core/midi/SysExMessage.h"

namespace varnock {
namespace {

namespace fs = std::filesystem;

// Characters a file name may not hold become underscores.
std::string FileSafe(std::string text) {
    // A slash left in the text would make the path name a subfolder, so "A/B" becomes "A_B".
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '/' || c < ' '; }, '_');
    return text;
}

std::string Stamp(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    char stamp[32];
    // Zero-padded fields from year down to second let plain string order stand for age, which
    // Prune depends on.
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H-%M-%S", &local);
    return stamp;
}

} // namespace

std::string BackupFileName(const SlotRecord& record, const std::string& name, std::time_t when) {
    std::string file = Stamp(when) + " " + SlotText(record.kind, record.slot);
    if (!name.empty()) {
        file += " " + FileSafe(name);
    }
    return file + ".syx";
}

std::string LoadBackupFileName(const std::string& fileName, std::time_t when) {
    return Stamp(when) + " load " + FileSafe(fileName) + ".syx";
}

BackupFolder::BackupFolder(std::string folder, std::uint64_t capBytes)
    : folder_(std::move(folder)), capBytes_(capBytes) {}

std::string BackupFolder::Write(const SlotRecord& record, const std::string& name,
                                std::time_t when) {
    return WriteFile(BackupFileName(record, name, when),
                     {{SlotAddress(record.kind, record.slot), record.before, {}}});
}

std::string BackupFolder::WriteLoad(const std::vector<MemoryRecord>& records,
                                    const std::string& fileName, std::time_t when) {
    return WriteFile(LoadBackupFileName(fileName, when), records);
}

std::string BackupFolder::WriteFile(const std::string& fileName,
                                    const std::vector<MemoryRecord>& records) {
    std::error_code error;
    fs::create_directories(folder_, error);
    std::string path = (fs::path(folder_) / fileName).string();
    AtomicFileSink sink(path);
    ExclusiveFileWriter writer(sink);
    if (!sink.Open()) {
        return {};
    }
    std::uint8_t message[kLoadPieceSize + SysExMessage::kDataOverhead];
    for (const MemoryRecord& record : records) {
        const int size = static_cast<int>(record.before.size());
        // Each piece carries its own address, the record's advanced by the bytes already done, so
        // the pieces land one after the other.
        for (int done = 0; done < size; done += kLoadPieceSize) {
            const int length =
                EncodeMessage(kDefaultDeviceId, message, record.before.data() + done,
                              std::min(kLoadPieceSize, size - done), SysExMessage::kDT1,
                              OffsetAddress(record.address, static_cast<std::uint32_t>(done)));
            if (writer.WriteBlock(message, length) != kBlockWritten) {
                return {};
            }
        }
    }
    if (!sink.Commit()) {
        return {};
    }
    // Comes after Commit, so a failed write costs no older backup.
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
        // The size must be read before the file is gone, and it leaves the total only when the
        // removal worked. With a 50 MB cap and files of 30, 15 and 10 MB, oldest first, the total
        // of 55 falls to 25 after one removal and the loop stops.
        const std::uint64_t size = fs::file_size(file, error);
        if (fs::remove(file, error)) {
            total -= size;
        }
    }
}

} // namespace varnock
