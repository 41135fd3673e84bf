/*
 * Saves monitor output through an AtomicFileSink, which is opened, filled and committed in that
 * order. Each failed step returns false before Commit is reached.
 */
#include "core/monitor/MonitorFiles.h"

#include "core/library/AtomicFileSink.h"
#include "core/library/ExclusiveFileWriter.h"

namespace varnock {

namespace {

constexpr std::uint8_t kExclusiveStart = 0xF0;
constexpr std::uint8_t kExclusiveEnd = 0xF7;

bool IsCompleteExclusive(std::span<const std::uint8_t> message) {
    // The size test comes first because front and back need a non-empty span.
    return message.size() >= 2 && message.front() == kExclusiveStart &&
           message.back() == kExclusiveEnd;
}

} // namespace

bool SaveExclusiveMessages(const std::string& path,
                           const std::vector<std::span<const std::uint8_t>>& messages) {
    AtomicFileSink sink(path);
    if (!sink.Open()) {
        return false;
    }
    ExclusiveFileWriter writer(sink);
    for (const std::span<const std::uint8_t> message : messages) {
        // An incomplete message never reaches WriteBlock, so it is passed over without failing the
        // save.
        if (IsCompleteExclusive(message) &&
            writer.WriteBlock(message.data(), static_cast<int>(message.size())) != kBlockWritten) {
            return false;
        }
    }
    return sink.Commit();
}

bool SaveTextFile(const std::string& path, std::string_view text) {
    AtomicFileSink sink(path);
    return sink.Open() &&
           sink.Write(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()) &&
           sink.Commit();
}

} // namespace varnock
