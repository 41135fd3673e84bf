/*
 * Passes finished messages to the sink unchanged, and picks the writer that matches a library file
 * type.
 */
#include "core/library/ExclusiveFileWriter.h"

#include "core/library/ByteSink.h"
#include "core/library/MidiFileWriter.h"

namespace varnock {

int ExclusiveFileWriter::WriteBlock(const std::uint8_t* message, int length) {
    return sink_.Write(message, static_cast<std::size_t>(length)) ? kBlockWritten
                                                                  : kBlockWriteFailed;
}

// The writer keeps a reference to sink, so the sink must outlive it.
std::unique_ptr<LibraryWriter> MakeLibraryWriter(LibraryFileType type, ByteSink& sink) {
    if (type == LibraryFileType::Exclusive) {
        return std::make_unique<ExclusiveFileWriter>(sink);
    }
    return std::make_unique<MidiFileWriter>(sink);
}

} // namespace varnock
