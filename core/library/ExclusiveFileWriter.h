#pragma once

#include "core/library/LibraryWriter.h"

namespace varnock {

// The messages back to back, nothing else: no comment, no credit.
class ExclusiveFileWriter : public LibraryWriter {
  public:
    explicit ExclusiveFileWriter(ByteSink& sink) : sink_(sink) {}
    bool Begin(std::string_view) override { return true; }
    int WriteBlock(const std::uint8_t* message, int length) override;
    bool Finish() override { return true; }

  private:
    ByteSink& sink_;
};

} // namespace varnock
