#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "core/history/MemoryRecord.h"
#include "core/history/SlotRecord.h"

namespace varnock {

constexpr std::uint64_t kMegabyte = 1024 * 1024;
constexpr std::uint64_t kDefaultBackupCap = 50 * kMegabyte;

// Old slot records on disk, one .syx each, so a crash after a store loses
// nothing. The oldest files go once the folder holds more than the cap.
class BackupFolder {
  public:
    BackupFolder(std::string folder, std::uint64_t capBytes);

    // "2026-12-22 18-30-05 tone i05 TouchPiano.syx": one data set with the
    // record's old bytes at the slot's address (a library load writes it
    // back with the link's own device identifier). The path, or empty when the
    // file could not be written.
    std::string Write(const SlotRecord& record, const std::string& name, std::time_t when);
    // "2026-12-22 18-30-05 load D5__ORIG.MID.syx": the old bytes of every
    // area a library load overwrites, one file for the whole load.
    std::string WriteLoad(const std::vector<MemoryRecord>& records, const std::string& fileName,
                          std::time_t when);
    void Prune() const;

    const std::string& Folder() const { return folder_; }

  private:
    // The records' old bytes as data sets of at most one message's size.
    std::string WriteFile(const std::string& fileName, const std::vector<MemoryRecord>& records);

    std::string folder_;
    std::uint64_t capBytes_;
};

// Name, time and kind and slot of one backup file.
std::string BackupFileName(const SlotRecord& record, const std::string& name, std::time_t when);
// The same for a load: time and the library file's name.
std::string LoadBackupFileName(const std::string& fileName, std::time_t when);

} // namespace varnock
