/*
 * Ties each file type to its extension, dialog texts, reader, writer factory and data limit in one
 * constant table. Lookups by type or by extension search that table, and the span handed out
 * refers to it directly, so it stays valid for the whole run. Saving reaches a writer through the
 * factory in the type's row.
 */
#include "core/library/LibraryFormat.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>

#include "core/library/ExclusiveFileReader.h"
#include "core/library/ExclusiveFileWriter.h"
#include "core/library/MidiFileReader.h"
#include "core/library/MidiFileWriter.h"

namespace varnock {
namespace {

template <typename Writer> std::unique_ptr<LibraryWriter> Make(ByteSink& sink) {
    return std::make_unique<Writer>(sink);
}

// The exclusive-message file first: it says at once when a file is not one.
constexpr std::array kFormats{
    LibraryFormat{LibraryFileType::Exclusive, ".syx", "Sys Ex/MIDIEX (*.syx)", "Sys Ex (*.syx)",
                  &ReadExclusiveFile, &Make<ExclusiveFileWriter>, ExclusiveFile::kMaxDataLength},
    LibraryFormat{LibraryFileType::Midi, ".mid", "MIDI File (*.mid)", "Midi File (*.mid)",
                  &ReadMidiFile, &Make<MidiFileWriter>, MidiFile::kMaxDataLength},
};

// Differing lengths compare unequal. The unsigned char parameters matter, as tolower is undefined
// for negative char values.
bool SameText(const std::string& a, const std::string& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
        return std::tolower(x) == std::tolower(y);
    });
}

} // namespace

std::span<const LibraryFormat> LibraryFormats() {
    return kFormats;
}

// The type must have a row in the table: the search result is dereferenced without a check.
const LibraryFormat& FormatOf(LibraryFileType type) {
    return *std::find_if(kFormats.begin(), kFormats.end(),
                         [type](const LibraryFormat& format) { return format.type == type; });
}

std::optional<LibraryFileType> FileTypeForPath(const std::string& path) {
    // The extension includes its dot, as the table's do. A file named just ".syx" has none, so it
    // yields no type.
    const std::string extension = std::filesystem::path(path).extension().string();
    const auto format =
        std::find_if(kFormats.begin(), kFormats.end(), [&](const LibraryFormat& candidate) {
            return SameText(extension, candidate.extension);
        });
    return format == kFormats.end() ? std::nullopt : std::optional(format->type);
}

std::unique_ptr<LibraryWriter> MakeLibraryWriter(LibraryFileType type, ByteSink& sink) {
    return FormatOf(type).writer(sink);
}

std::string LibraryExtensions() {
    std::string text;
    for (std::size_t i = 0; i < kFormats.size(); ++i) {
        text += i == 0 ? "" : i + 1 == kFormats.size() ? " or " : ", ";
        text += kFormats[i].extension;
    }
    return text;
}

} // namespace varnock
