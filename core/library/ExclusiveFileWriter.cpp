/*
 * Passes each message to the sink unchanged and turns the sink's bool into the block codes callers
 * compare.
 */
#include "core/library/ExclusiveFileWriter.h"

#include "core/library/ByteSink.h"

namespace varnock {

int ExclusiveFileWriter::WriteBlock(const std::uint8_t* message, int length) {
    return sink_.Write(message, static_cast<std::size_t>(length)) ? kBlockWritten
                                                                  : kBlockWriteFailed;
}

} // namespace varnock
