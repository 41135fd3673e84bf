#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/library/MidiFileWriter.h"
#include "programs/varnock-lib/Commands.h"
#include "tests/core/library/EngineFixture.h"
#include "tests/support/LibraryTestSupport.h"

namespace varnock::test {
namespace {

namespace fs = std::filesystem;

// A folder of its own per test, and the command's two streams.
class CommandTest : public VirtualD10LinkTest {
  protected:
    void SetUp() override {
        // The commands open the ports themselves, so the link fixture's set-up is skipped.
        ::testing::Test::SetUp(); // NOLINT(bugprone-parent-virtual-call)
        folder_ = fs::temp_directory_path() /
                  ("varnock-cli-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::string Path(const std::string& name) const { return (folder_ / name).string(); }
    std::string WriteFile(const std::string& name, const Bytes& bytes) const {
        std::ofstream(Path(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return Path(name);
    }
    Bytes ReadFile(const std::string& name) const { return ReadWholeFile(Path(name)); }

    int Run(const std::vector<std::string>& args) {
        out_.str("");
        err_.str("");
        cli::Console console{out_, err_};
        cli::MidiEnvironment none;
        return cli::RunVarnockLib(args, none, console);
    }
    cli::CommandLine Command(const std::vector<std::string>& args) {
        cli::CommandLine command;
        EXPECT_FALSE(cli::ParseCommandLine(
            args, {"--in", "--out", "--areas", "--comment", "--device"}, command));
        return command;
    }
    int RunMidi(int (*run)(const cli::CommandLine&, MidiSystem&, Clock&, cli::Console&),
                const std::vector<std::string>& args) {
        out_.str("");
        err_.str("");
        cli::Console console{out_, err_};
        return run(Command(args), midi_, clock_, console);
    }

    std::ostringstream out_;
    std::ostringstream err_;
    fs::path folder_;
};

const Bytes kSystem = DataSet(0x100000, Ramp(50));
const Bytes kTone = DataSet(0x080000, Ramp(246, 'A'));

TEST_F(CommandTest, ListPrintsTheLinesAndExitsWithTheStatus) {
    const std::string syx = WriteFile("a.syx", Concat({kSystem, kTone}));
    EXPECT_EQ(Run({"list", syx}), 0);
    EXPECT_EQ(out_.str(), "System @ 0x100000 : 0x32\nTone mem  @ 0x80000: ABCDEFGHIJ\n");
    EXPECT_EQ(err_.str(), "");

    const std::string text =
        WriteFile("notes.txt", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '\n'});
    EXPECT_EQ(Run({"list", text}), 1);
    EXPECT_EQ(out_.str(), "");
    EXPECT_EQ(err_.str(), "varnock-lib: " + text + ": Unknown format\n");

    EXPECT_EQ(Run({"list", Path("missing.syx")}), 2);
    EXPECT_EQ(err_.str(), "varnock-lib: " + Path("missing.syx") + ": Read error\n");

    const std::string cut =
        WriteFile("cut.mid", Concat({SmfHeader(1), Track(SysExEvent(kSystem))}));
    EXPECT_EQ(Run({"list", cut}), 2);
    EXPECT_EQ(out_.str(), "System @ 0x100000 : 0x32\n") << "what was read is still listed";
}

TEST_F(CommandTest, ConvertRoundTripsBothFormats) {
    const Bytes original = Concat({kSystem, kTone, DataSet(0x030000, Ramp(16), 0x10)});
    const std::string syx = WriteFile("in.syx", original);
    ASSERT_EQ(Run({"convert", syx, Path("out.MID"), "--comment", "My set"}), 0) << err_.str();
    ASSERT_EQ(Run({"list", Path("out.MID")}), 0);
    EXPECT_EQ(out_.str(), "\"My set\"\nSystem @ 0x100000 : 0x32\nTone mem  @ 0x80000: ABCDEFGHIJ\n"
                          "Timbre temp  Msg @ 0x30000 : 16\n\"" +
                              std::string(kCreditText) + "\"\n");
    ASSERT_EQ(Run({"convert", Path("out.MID"), Path("back.syx")}), 0);
    EXPECT_EQ(ReadFile("back.syx"), original);

    ASSERT_EQ(Run({"convert", syx, Path("other.syx"), "--device", "17"}), 0);
    EXPECT_EQ(ReadFile("other.syx")[2], 17);
}

TEST_F(CommandTest, ConvertRefusesBadArgumentsAndKeepsOldFiles) {
    const std::string syx = WriteFile("in.syx", kSystem);
    const std::string old = WriteFile("old.mid", {'o', 'l', 'd'});
    const std::pair<std::vector<std::string>, int> cases[] = {
        {{"convert", syx}, 64},
        {{"convert", syx, Path("out.txt")}, 64},
        {{"convert", syx, old, "--comment", std::string(129, 'c')}, 64},
        {{"convert", syx, old, "--device", "15"}, 64},
        {{"convert", syx, old, "--colour", "red"}, 64},
        {{"convert", WriteFile("bad.syx", Bytes(20, 'x')), old}, 1},
        {{"convert", Path("missing.syx"), old}, 2},
        {{"convert", syx, Path("no/such/folder.syx")}, 3},
    };
    for (const auto& [args, code] : cases) {
        EXPECT_EQ(Run(args), code) << args.back();
        const std::string message = err_.str();
        EXPECT_EQ(message.rfind("varnock-lib: ", 0), 0u) << message;
        EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
    }
    EXPECT_EQ(ReadFile("old.mid"), (Bytes{'o', 'l', 'd'}));
    EXPECT_EQ(Run({"convert", syx, Path("ok.syx"), "--comment", std::string(128, 'c')}), 0);
}

TEST_F(CommandTest, ConvertLeavesOutDataSetsThatCannotBeMessages) {
    Bytes broken = DataSet(0x100000, Ramp(4));
    broken[9] = 0xF0; // a MIDI file's event may carry any byte
    const std::string mid = WriteFile(
        "in.mid", Concat({SmfHeader(1),
                          Track(Concat({SysExEvent(broken), SysExEvent(kSystem), EndOfTrack()}))}));
    EXPECT_EQ(Run({"convert", mid, Path("out.syx")}), 0);
    EXPECT_EQ(err_.str(),
              "varnock-lib: left out the data set at 0x100000: it holds bytes above 0x7F\n");
    EXPECT_EQ(ReadFile("out.syx"), kSystem);
}

TEST_F(CommandTest, ShowPrintsEveryToneWithItsParameters) {
    Bytes tone = Ramp(246);
    for (int i = 0; i < 10; ++i) {
        tone[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>("Soft Pad 1"[i]);
    }
    tone[10] = 2;   // structure 3
    tone[11] = 12;  // structure 13
    tone[12] = 0x5; // partials 1 and 3 on
    tone[13] = 1;   // no sustain
    for (int p = 0; p < 4; ++p) {
        std::fill(tone.begin() + 14 + 58 * p, tone.begin() + 14 + 58 * (p + 1), 0);
    }
    tone[14 + kPartialPEnvLevel0] = 0; // -50
    tone[14 + 58 + kPartialTvaLevel] = 77;
    Bytes slot = Concat({DataSet(0x080200, Concat({tone, Bytes(10, 0)}))});
    const std::string syx =
        WriteFile("tones.syx", Concat({DataSet(0x040000, tone), slot, kSystem}));
    ASSERT_EQ(Run({"show", syx}), 0) << err_.str();
    const std::string text = out_.str();
    std::istringstream lines(text);
    std::vector<std::string> all;
    for (std::string line; std::getline(lines, line);) {
        all.push_back(line);
    }
    ASSERT_EQ(all.size(), 2u * (5 + 4 * 52)) << "two tones, the system data set is no tone";
    EXPECT_EQ(
        std::vector<std::string>(all.begin(), all.begin() + 6),
        (std::vector<std::string>{"Tone @ 0x40000: Soft Pad 1", "  Structure 1-2: 3",
                                  "  Structure 3-4: 13", "  Partial mute: 1=on 2=off 3=on 4=off",
                                  "  Env Mode: No sustain", "  Partial 1: Bass Drum 1"}));
    EXPECT_EQ(all[6], "    P-Env Time 1: 0");
    EXPECT_EQ(all[10], "    P-Env Level 0: -50");
    EXPECT_EQ(all[57], "  Partial 2: SQUARE") << "structure 3 has a PCM partial first";
    EXPECT_EQ(all[213], "Tone @ 0x80200: Soft Pad 1");
    EXPECT_NE(text.find("    TVA Level: 77\n"), std::string::npos);

    const std::string none = WriteFile("none.syx", kSystem);
    EXPECT_EQ(Run({"show", none}), 0);
    EXPECT_EQ(out_.str(), "");
    EXPECT_EQ(err_.str(), "varnock-lib: " + none + ": no tone data\n");
}

TEST_F(CommandTest, HelpForEveryCommandAndOneLineErrors) {
    for (const char* command : {"list", "show", "convert", "ports", "send", "dump"}) {
        EXPECT_EQ(Run({command, "--help"}), 0) << command;
        EXPECT_EQ(out_.str().rfind(std::string("usage: varnock-lib ") + command, 0), 0u) << command;
    }
    EXPECT_EQ(Run({"--help"}), 0);
    EXPECT_NE(out_.str().find("dump OUT --in N --out N --areas LIST"), std::string::npos);
    EXPECT_EQ(Run({}), 64);
    EXPECT_EQ(Run({"frobnicate"}), 64);
    EXPECT_EQ(err_.str(), "varnock-lib: unknown command 'frobnicate' (see varnock-lib --help)\n");
    EXPECT_EQ(Run({"send", "x.syx", "--out"}), 64);
    EXPECT_EQ(Run({"ports"}), 3) << "no MIDI system in this environment";
}

TEST_F(CommandTest, PortsListsTheDevices) {
    midi_.inputNames = {"In A", "In B"};
    out_.str("");
    cli::Console console{out_, err_};
    EXPECT_EQ(cli::RunPorts(cli::CommandLine{}, midi_, console), 0);
    EXPECT_EQ(out_.str(), "in  0: In A\nin  1: In B\nout 0: Fake Out\n");
}

TEST_F(CommandTest, SendLoadsTheLibraryWithProgress) {
    Bytes system(50, 0);
    system[0] = 99;
    const std::string syx = WriteFile("in.syx", DataSet(0x100000, system));
    EXPECT_EQ(RunMidi(cli::RunSend, {syx, "--out", "0"}), 0) << err_.str();
    EXPECT_EQ(d10_.Memory().Bytes(InstrumentArea::System)[0], 99);
    EXPECT_NE(err_.str().find("sending 1/1 ["), std::string::npos) << err_.str();
    EXPECT_NE(err_.str().find("sent 1 data sets"), std::string::npos);

    EXPECT_EQ(RunMidi(cli::RunSend, {syx, "--out", "1"}), 64);
    EXPECT_EQ(err_.str(), "varnock-lib: send: --out 1: no such device (see varnock-lib ports)\n");
}

TEST_F(CommandTest, DumpSavesTheAreasAsTheDialogDoes) {
    const std::string path = Path("dump.syx");
    EXPECT_EQ(RunMidi(cli::RunDump,
                      {path, "--in", "0", "--out", "0", "--areas", "SYSTEM, TIMBRE TEMP 2"}),
              0)
        << err_.str();
    LoadedLibrary loaded;
    ASSERT_EQ(ReadSyx(loaded, ReadFile("dump.syx")), FileStatus::Read);
    ASSERT_EQ(loaded.library.size(), 2u);
    EXPECT_EQ(loaded.library[0].address, 0x030010u) << "timbre temporary records come first";
    EXPECT_EQ(loaded.library[1].address, 0x100000u);
    EXPECT_NE(err_.str().find("saved 2 blocks\n"), std::string::npos);

    EXPECT_EQ(RunMidi(cli::RunDump, {path, "--in", "0", "--out", "0", "--areas", "SYSTEMS"}), 64);
    EXPECT_EQ(err_.str().rfind("varnock-lib: dump: unknown area \"SYSTEMS\"; the areas are "
                               "\"TONE TEMP AREA\", ",
                               0),
              0u);
}

TEST_F(CommandTest, DumpWithoutAnswersKeepsTheOldFile) {
    midi_.onLongSent = nullptr; // the instrument is switched off
    const std::string old = WriteFile("old.mid", {'o', 'l', 'd'});
    EXPECT_EQ(RunMidi(cli::RunDump, {old, "--in", "0", "--out", "0", "--areas", "SYSTEM"}), 3);
    EXPECT_EQ(ReadFile("old.mid"), (Bytes{'o', 'l', 'd'}));
    EXPECT_NE(
        err_.str().find("varnock-lib: Sysex Request Timeout: Address: 0x100000 Channel: 17\n"),
        std::string::npos)
        << err_.str();
    EXPECT_NE(err_.str().find("varnock-lib: Varnock: Library Save Error (2)\n"), std::string::npos);
}

} // namespace
} // namespace varnock::test
