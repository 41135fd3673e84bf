#include "drivers/rtmidi/RtMidiCall.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <vector>

#include "core/midi/MidiSystem.h"

namespace varnock {
namespace {

struct FailureCase {
    const char* name;
    RtMidiError::Type type;
    bool thrown; // else reported through the error callback
    int code;
    const char* reason;
};

// The sequencer call behind RtMidi's failure is faked by the errno it leaves.
TEST(RtMidiCall, AFailureKeepsTheErrnoOfTheSequencerCallBehindIt) {
    const FailureCase cases[] = {
        {"thrown driver error", RtMidiError::DRIVER_ERROR, true, MidiError::kNoDriver,
         "Device or resource busy"},
        {"reported driver error", RtMidiError::DRIVER_ERROR, false, MidiError::kNoDriver,
         "Device or resource busy"},
        {"port number gone", RtMidiError::INVALID_PARAMETER, false, MidiError::kInvalidParam,
         "No such ALSA sequencer port"},
        {"memory", RtMidiError::MEMORY_ERROR, true, MidiError::kNoMemory, ""},
        {"warning", RtMidiError::WARNING, false, MidiError::kNoError, ""},
    };
    for (const FailureCase& c : cases) {
        const int code = GuardedRtMidi([&c] {
            errno = EBUSY;
            if (c.thrown) {
                throw RtMidiError("RtMidi's own words", c.type);
            }
            RecordRtMidiError(c.type, "RtMidi's own words", nullptr);
        });
        EXPECT_EQ(code, c.code) << c.name;
        EXPECT_EQ(LastRtMidiFailure(), c.reason) << c.name;
    }
}

// An errno left from before the call, or a reason from an earlier call,
// never explains this one.
TEST(RtMidiCall, OnlyThisCallsErrnoCounts) {
    GuardedRtMidi([] {
        errno = EBUSY;
        RecordRtMidiError(RtMidiError::DRIVER_ERROR, "", nullptr);
    });
    ASSERT_EQ(LastRtMidiFailure(), "Device or resource busy");
    EXPECT_EQ(GuardedRtMidi([] {}), MidiError::kNoError);
    EXPECT_EQ(LastRtMidiFailure(), "");

    errno = EPERM;
    EXPECT_EQ(GuardedRtMidi([] { RecordRtMidiError(RtMidiError::DRIVER_ERROR, "", nullptr); }),
              MidiError::kNoDriver);
    EXPECT_EQ(LastRtMidiFailure(), "");
}

// Without the sequencer device, RtMidi's own ALSA client fails to start and
// the system's words say why.
TEST(RtMidiCall, ASequencerThatIsNotThereIsExplained) {
    std::vector<RtMidi::Api> compiled;
    RtMidi::getCompiledApi(compiled);
    if (std::filesystem::exists("/dev/snd/seq") ||
        std::find(compiled.begin(), compiled.end(), RtMidi::LINUX_ALSA) == compiled.end()) {
        GTEST_SKIP() << "needs RtMidi with ALSA on a machine without /dev/snd/seq";
    }
    std::unique_ptr<RtMidiIn> midi;
    const int code = GuardedRtMidi([&] { midi = std::make_unique<RtMidiIn>(RtMidi::LINUX_ALSA); });
    EXPECT_EQ(code, MidiError::kNoDriver);
    EXPECT_EQ(LastRtMidiFailure(), "No such file or directory");
}

} // namespace
} // namespace varnock
