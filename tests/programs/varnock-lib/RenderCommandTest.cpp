// varnock-lib render: a library's tone, timbre or patch played into a WAV
// file, measured there.

#include <gtest/gtest.h>

#include <sndfile.h>

#include <fstream>
#include <sstream>

#include "SignalMeasures.h"
#include "SoundFixture.h"
#include "programs/varnock-lib/Commands.h"
#include "tests/support/LibraryTestSupport.h"
#include "tests/support/ScratchFolder.h"

namespace varnock::testing {
namespace {

using testsupport::Bytes;
using testsupport::Concat;
using testsupport::DataSet;

// Each address byte carries seven bits, so 08 08 00 lies 8 x 128 = 1024 bytes into the tone
// memory. At 256 bytes a slot that is slot 4, the fifth tone.
constexpr SynthAddress kToneI05 = 0x080800;
// 07 78 is 7 x 128 + 120 = 1016 bytes, and 1016 / 8 = 127.
constexpr SynthAddress kTimbreB88 = 0x050778; // slot 127: 1016 bytes in
constexpr SynthAddress kPatchA12 = 0x070026;  // slot 1, 38 bytes a slot

// The plain tone a fifth up, so the tone heard is the one in the file.
Bytes FifthUpTone() {
    ToneRecord tone = PlainTone();
    Partial(tone, 0)[kPartialPitchCoarse] = 43;
    Partial(tone, 0)[kPartialTvfCutoff] = 50;
    return Bytes(tone.begin(), tone.end());
}

// Holds the left channel alone, which is enough to measure a pitch.
struct Wav {
    int rate = 0;
    int channels = 0;
    std::vector<float> left;
};

// A file that does not open gives a Wav of zeros, so the caller's checks on rate and length fail
// instead of the helper.
Wav ReadWav(const std::string& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    Wav wav;
    if (file == nullptr) {
        return wav;
    }
    wav.rate = info.samplerate;
    wav.channels = info.channels;
    // libsndfile counts a frame as one sample per channel and interleaves them: a stereo file
    // holds frames x 2 floats, and every second one, from index 0, is the left.
    std::vector<float> frames(static_cast<std::size_t>(info.frames * info.channels));
    sf_readf_float(file, frames.data(), info.frames);
    sf_close(file);
    for (std::size_t i = 0; i < frames.size(); i += static_cast<std::size_t>(info.channels)) {
        wav.left.push_back(frames[i]);
    }
    return wav;
}

class RenderCommand : public ::testing::Test {
  protected:
    int Run(const std::vector<std::string>& args) {
        out_.str("");
        err_.str("");
        cli::Console console{out_, err_};
        return cli::RunVarnockLib(args, cli::MidiEnvironment{}, console);
    }
    // Writes one .syx file in which tone, timbre and patch all lead to the same sound, so the
    // three ways of choosing it can be held to one expected pitch.
    std::string Library() const {
        std::filesystem::create_directories(folder_.Path());
        const std::string path = (folder_.Path() / "sounds.syx").string();
        // Timbre B88 and patch A12 (whole, upper tone) both play tone i05.
        Bytes timbre = {2, 4, 24, 50, 2, 2, 0, 0};
        Bytes patch(kPatchRecordSize, 0);
        // The pair 2, 4 is also what the timbre starts with. The tone number counts from 0, so 4
        // means i05.
        patch[kPatchUpperTone] = 2;
        patch[kPatchUpperTone + 1] = 4;
        patch[kPatchKeyShift + 1] = 24;
        patch[kPatchFineTune + 1] = 50;
        patch[kPatchAssignMode + 1] = 2;
        patch[kPatchReverbMode] = 8;
        patch[kPatchLevel] = 100;
        const Bytes bytes = Concat({DataSet(kToneI05, FifthUpTone()), DataSet(kTimbreB88, timbre),
                                    DataSet(kPatchA12, patch)});
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    std::string Out(const char* name) const { return (folder_.Path() / name).string(); }

    testsupport::ScratchFolder folder_{"varnock-render"};
    std::ostringstream out_;
    std::ostringstream err_;
};

TEST_F(RenderCommand, PlaysTheChosenSoundOfTheLibraryIntoAWavFile) {
    const std::string library = Library();
    // C4 is 261.6 Hz, and a fifth is seven semitones: 261.6 x 2^(7/12) = 392.0.
    const double g4 = 392.0;
    for (const auto& choice : std::vector<std::vector<std::string>>{
             {"--tone", "i05"}, {"--timbre", "B88-128"}, {"--patch", "A12"}}) {
        // The three choices write the same file in turn, so each render must also replace the one
        // before.
        const std::string out = Out("c4.wav");
        ASSERT_EQ(Run({"render", library, out, choice[0], choice[1], "--notes", "C4:1s", "--rate",
                       "44100"}),
                  0)
            << choice[0] << ": " << err_.str();
        const Wav wav = ReadWav(out);
        EXPECT_EQ(wav.rate, 44100);
        EXPECT_EQ(wav.channels, 2);
        ASSERT_GT(wav.left.size(), 44100u) << choice[0];
        // Skips the first 0.2 s (8820 samples), where the sound is still starting, and takes 30000
        // samples. The stretch ends at 0.88 s, before the one-second note is released.
        const auto held = std::span<const float>(wav.left).subspan(8820, 30000);
        // With 1 Hz allowed, a render of the plain tone at C4 would be far outside.
        EXPECT_NEAR(ZeroCrossingHz(held, 44100), g4, 1.0) << choice[0];
    }
}

TEST_F(RenderCommand, WrongArgumentsAreUsageErrorsAndWriteNothing) {
    const std::string library = Library();
    const std::string out = Out("none.wav");
    // In order: no sound chosen, two chosen, an unknown bank letter, number 65 in a bank that ends
    // at 64, a bank digit above 8, a second number that contradicts the first (A11 is 1, as B88 is
    // 128), a rate too low, a length that is no time, and no output file.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"render", library, out},
             {"render", library, out, "--tone", "i05", "--patch", "A11"},
             {"render", library, out, "--tone", "x05"},
             {"render", library, out, "--tone", "i65"},
             {"render", library, out, "--timbre", "A91"},
             {"render", library, out, "--timbre", "A11-2"},
             {"render", library, out, "--patch", "A11", "--rate", "100"},
             {"render", library, out, "--patch", "A11", "--notes", "C4:forever"},
             {"render", library, "--patch", "A11"}}) {
        EXPECT_EQ(Run(args), cli::kExitUsage) << args.back();
        EXPECT_NE(err_.str(), "") << args.back();
        EXPECT_FALSE(std::filesystem::exists(out)) << args.back();
    }
}

TEST_F(RenderCommand, AnUnreadableLibraryIsAReadError) {
    // The library cannot be read, so the command must stop before it creates the WAV file.
    EXPECT_EQ(Run({"render", Out("missing.syx"), Out("x.wav"), "--tone", "i01"}),
              cli::kExitReadError);
    EXPECT_FALSE(std::filesystem::exists(Out("x.wav")));
}

} // namespace
} // namespace varnock::testing
