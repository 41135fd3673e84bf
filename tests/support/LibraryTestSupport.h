#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/library/DisplayList.h"
#include "core/library/FileStatus.h"
#include "core/library/LibraryList.h"
#include "core/library/LibraryState.h"
#include "core/midi/Prompter.h"
#include "core/midi/TransferProgress.h"
#include "core/synth/SynthAddress.h"
#include "tests/support/Bytes.h"

namespace varnock::testsupport {

// A DT1 data set as the instrument sends it.
Bytes DataSet(SynthAddress address, const Bytes& data, std::uint8_t device = 0x10);
// count bytes 0, 1, 2, ... wrapping at 128.
Bytes Ramp(std::size_t count, std::uint8_t start = 0);
Bytes Concat(std::initializer_list<Bytes> parts);
// A record of size bytes with name at nameAt and the rest a ramp from seed,
// so records of other seeds sound different.
Bytes NamedRecord(std::size_t size, std::size_t nameAt, const std::string& name, std::uint8_t seed);
void WriteBytes(const std::filesystem::path& path, const Bytes& bytes);

// Standard MIDI File pieces.
Bytes VarLen(std::uint32_t value);
Bytes SmfHeader(std::uint16_t tracks, std::uint16_t format = 0, std::uint16_t division = 96);
// A track chunk with its true length around events.
Bytes Track(const Bytes& events);
Bytes SysExEvent(const Bytes& message); // 00 F0 len, message from its second byte
Bytes MetaEvent(std::uint8_t type, const std::string& text);
Bytes EndOfTrack();

// Records every box and answers from a fixed button.
class RecordingPrompter : public Prompter {
  public:
    PromptButton Show(const Prompt& prompt) override {
        prompts.push_back(prompt);
        return answer;
    }
    std::vector<Prompt> prompts;
    PromptButton answer = PromptButton::Ok;
};

// Every progress report, in order, with the text of each.
struct ProgressRecorder : TransferProgress {
    bool Step(const std::string& text, int done, int total) override {
        seen.emplace_back(done, total);
        texts.push_back(text);
        return done != stopAt;
    }
    std::vector<std::pair<int, int>> seen;
    std::vector<std::string> texts;
    int stopAt = -1; // the report that stops the transfer
};

// One library with its display and state, as the file dialogs hold them.
struct LoadedLibrary {
    LoadedLibrary() { state.prompter = &prompter; }
    LibraryList library;
    StringDisplayList display;
    RecordingPrompter prompter;
    LibraryState state;
    FileStatus status = FileStatus::Read;
};

FileStatus ReadSyx(LoadedLibrary& loaded, const Bytes& bytes);
FileStatus ReadMid(LoadedLibrary& loaded, const Bytes& bytes);

Bytes EntryData(const LibraryEntry& entry);

// The real library files beside the checkout, or an empty path when absent.
std::filesystem::path RealFile(const std::string& relative);
Bytes ReadWholeFile(const std::filesystem::path& path);

} // namespace varnock::testsupport
