/*
 * Checks how a command line becomes a Vd10Command, filled options and an error text. The tests go
 * through one helper that calls ParseVd10Options, so a case lists just the arguments a user would
 * type. Accepted lines are judged by the option fields, refused ones by the command and message.
 */
#include "programs/varnock-vd10/Vd10Options.h"

#include <gtest/gtest.h>

#include <vector>

namespace varnock {
namespace {

Vd10Command Parse(std::vector<const char*> args, Vd10Options& options, std::string& error) {
    // Takes the argv[0] place, so an empty list still gives an argc of 1. args is a by-value copy,
    // which leaves the caller's list unchanged.
    args.insert(args.begin(), "varnock-vd10");
    return ParseVd10Options(static_cast<int>(args.size()), args.data(), options, error);
}

TEST(Vd10Options, DefaultsAreTheFactoryInstrumentAtCablePace) {
    Vd10Options options;
    std::string error;
    // ASSERT ends the test here on failure, since the fields below mean little after a failed
    // parse.
    ASSERT_EQ(Parse({}, options, error), Vd10Command::Run);
    EXPECT_EQ(options.portName, "Virtual D-10");
    EXPECT_EQ(options.instrument.deviceId, 0x10);
    EXPECT_EQ(options.instrument.mode, SynthMode::MultiTimbral);
    EXPECT_TRUE(options.instrument.patchAreaPresent);
    EXPECT_TRUE(options.timing.enabled);
    EXPECT_TRUE(options.statePath.empty());
    EXPECT_FALSE(options.verbose);
}

TEST(Vd10Options, TakesEveryOption) {
    Vd10Options options;
    std::string error;
    ASSERT_EQ(Parse({"--port-name", "Bench D-10", "--api", "jack", "--device-id", "0x1F", "--mode",
                     "performance", "--no-patch-area", "--no-timing", "--latency-us", "1500",
                     "--state", "/tmp/d10.syx", "--verbose", "--rawmidi", "/dev/snd/midiC1D0"},
                    options, error),
              Vd10Command::Run)
        << error;
    EXPECT_EQ(options.portName, "Bench D-10");
    EXPECT_EQ(options.api, "jack");
    EXPECT_EQ(options.instrument.deviceId, 0x1F);
    EXPECT_EQ(options.instrument.mode, SynthMode::Performance);
    EXPECT_FALSE(options.instrument.patchAreaPresent);
    EXPECT_FALSE(options.timing.enabled);
    EXPECT_EQ(options.timing.replyLatency, std::chrono::microseconds(1500));
    EXPECT_EQ(options.statePath, "/tmp/d10.syx");
    EXPECT_TRUE(options.verbose);
    EXPECT_EQ(options.rawMidi, "/dev/snd/midiC1D0");
}

TEST(Vd10Options, RefusesWhatItCannotUse) {
    // The device ids 15 and 32 sit just outside 0x10 (16) and 0x1F (31), which the tests above
    // expect; 17x has a number in that range but a trailing letter.
    const std::vector<std::pair<std::vector<const char*>, const char*>> cases = {
        {{"--device-id", "15"}, "cannot use --device-id '15'"},
        {{"--device-id", "32"}, "cannot use --device-id '32'"},
        {{"--device-id", "17x"}, "cannot use --device-id '17x'"},
        {{"--mode", "solo"}, "cannot use --mode 'solo'"},
        {{"--api", "coremidi"}, "cannot use --api 'coremidi'"},
        {{"--latency-us", "-1"}, "cannot use --latency-us '-1'"},
        {{"--port-name", ""}, "cannot use --port-name ''"},
        {{"--state"}, "--state needs a value"},
        {{"--rawmidi", ""}, "cannot use --rawmidi ''"},
        {{"--loud"}, "unknown option '--loud'"},
    };
    for (const auto& [args, message] : cases) {
        SCOPED_TRACE(message);
        // Fresh for each case, so nothing left by an earlier parse can satisfy the checks.
        Vd10Options options;
        std::string error;
        EXPECT_EQ(Parse(args, options, error), Vd10Command::Error);
        // Looks for a substring, so the error may carry more text around the message.
        EXPECT_NE(error.find(message), std::string::npos) << error;
    }
    Vd10Options options;
    std::string error;
    // Help is expected even though --loud, an error by itself above, follows it.
    EXPECT_EQ(Parse({"--verbose", "--help", "--loud"}, options, error), Vd10Command::Help);
}

} // namespace
} // namespace varnock
