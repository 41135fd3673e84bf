#pragma once

#include <string>

#include "core/library/ByteSink.h"

namespace varnock {

// Writes a file so that it appears whole or not at all: the bytes go to a
// temporary file in the target's folder, which replaces the target only on
// Commit, after every write and the fsync succeeded. Until then an existing
// target keeps its old contents; the temporary file is removed when the sink
// is destroyed uncommitted. Nothing is buffered: a save asks the instrument
// for one block at a time, and a full disk must end it at the first block
// that does not fit, not after every request was made.
//
// A target reached through symbolic links is the file at their end: the
// temporary file is made beside it, it is replaced with its mode and owner
// kept, and the links stay. A hard-linked target is replaced like any other,
// so its other names keep the old contents: writing in place would share
// the new file, but a full disk or a signal half-way would then destroy the
// only good copy.
class AtomicFileSink : public ByteSink {
  public:
    explicit AtomicFileSink(std::string target);
    ~AtomicFileSink() override;
    AtomicFileSink(const AtomicFileSink&) = delete;
    AtomicFileSink& operator=(const AtomicFileSink&) = delete;

    // Creates the temporary file; false when that is not possible.
    bool Open();
    bool Write(const std::uint8_t* data, std::size_t size) override;
    bool WriteAt(std::uint64_t position, const std::uint8_t* data, std::size_t size) override;
    std::uint64_t Position() const override { return position_; }

    // Makes the written bytes the target's contents; false, with the target
    // untouched, when anything on the way failed.
    bool Commit();
    // Removes the temporary file.
    void Discard();

    // The errno of the first failure, 0 when none.
    int Error() const { return error_; }
    const std::string& TemporaryPath() const { return temp_; }

  private:
    bool Fail();

    std::string target_;
    std::string temp_;
    int fd_ = -1;
    std::uint64_t position_ = 0;
    int error_ = 0;
};

// True when path is an existing file its user may not write. The sink
// would replace it all the same, by renaming over it as the folder allows,
// so a caller asks or refuses first. Root may write anything, so a file
// without any write bit counts too.
bool IsReadOnlyFile(const std::string& path);

} // namespace varnock
