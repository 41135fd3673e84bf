/*
 * Tests the file commands and the MIDI commands of varnock-lib against a fake MIDI system with a
 * virtual D-10 behind it. File commands go through the program's entry function by Run; MIDI
 * commands are called directly by RunMidi, which passes in the fake devices and clock. Both empty
 * the output streams first, and tests compare exit codes and often the exact text. The codes used
 * are 0 for success, 1 for an unknown format, 2 for a read error, 3 for work that could not be
 * done and 64 for wrong usage. Failure tests also check that an existing target file is unchanged.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>

#include "core/library/MidiFileWriter.h"
#include "programs/varnock-lib/Commands.h"
#include "tests/support/DataSets.h"
#include "tests/support/LibraryTestSupport.h"
#include "tests/support/LinkFixture.h"

namespace varnock::testsupport {
namespace {

namespace fs = std::filesystem;

// A folder of its own per test, and the command's two streams.
class CommandTest : public VirtualD10LinkFixture {
  protected:
    void SetUp() override {
        // The commands open the ports themselves, so the link fixture's set-up is skipped.
        ::testing::Test::SetUp(); // NOLINT(bugprone-parent-virtual-call)
        // Process id and test name together keep tests apart, whether they run in one process or
        // in several at once.
        folder_ = fs::temp_directory_path() /
                  ("varnock-cli-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::string Path(const std::string& name) const { return (folder_ / name).string(); }
    // Returns the full path, so a test can write a file and name it as an argument in one step.
    // The temporary stream has closed the file by then.
    std::string WriteFile(const std::string& name, const Bytes& bytes) const {
        std::ofstream(Path(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return Path(name);
    }
    Bytes ReadFile(const std::string& name) const { return ReadWholeFile(Path(name)); }

    // Goes through the whole program but with no MIDI system, so a command that needs one ends
    // with 3 once its arguments are accepted.
    int Run(const std::vector<std::string>& args) {
        out_.str("");
        err_.str("");
        cli::Console console{out_, err_};
        cli::MidiEnvironment none;
        return cli::RunVarnockLib(args, none, console);
    }
    // Accepts the options of several MIDI commands together, so it says nothing about which
    // command takes which option; tests of that go through Run.
    cli::CommandLine Command(const std::vector<std::string>& args) {
        cli::CommandLine command;
        EXPECT_FALSE(cli::ParseCommandLine(args,
                                           {"--in", "--out", "--areas", "--comment", "--device"},
                                           command, {"--allow-partial", "--verify"}));
        return command;
    }
    using MidiCommand = int (*)(const cli::CommandLine&, MidiSystem&, const cli::MidiEnvironment&,
                                cli::Console&);
    // Set midi_ and terminal_ before the call: they decide how the instrument behaves and whether
    // progress is drawn.
    int RunMidi(MidiCommand run, const std::vector<std::string>& args) {
        out_.str("");
        err_.str("");
        cli::Console console{out_, err_};
        console.errIsTerminal = terminal_;
        cli::MidiEnvironment midi;
        midi.clock = &clock_;
        return run(Command(args), midi_, midi, console);
    }

    std::ostringstream out_;
    std::ostringstream err_;
    fs::path folder_;
    bool terminal_ = false; // what the commands take the error stream for
};

const Bytes kSystem = DataSet(0x100000, Ramp(50));
// The ramp starts at 'A', so the first ten bytes, which are the tone's name, read ABCDEFGHIJ.
const Bytes kTone = DataSet(0x080000, Ramp(246, 'A'));

TEST_F(CommandTest, ListPrintsTheLinesAndExitsWithTheStatus) {
    const std::string syx = WriteFile("a.syx", Concat({kSystem, kTone}));
    EXPECT_EQ(Run({"list", syx}), 0);
    // 0x32 is 50, the length of the system data set.
    EXPECT_EQ(out_.str(), "System @ 0x100000 : 0x32\nTone mem  @ 0x80000: ABCDEFGHIJ\n");
    EXPECT_EQ(err_.str(), "");

    const std::string text =
        WriteFile("notes.txt", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '\n'});
    EXPECT_EQ(Run({"list", text}), 1);
    EXPECT_EQ(out_.str(), "");
    EXPECT_EQ(err_.str(), "varnock-lib: " + text + ": Unknown format\n");

    EXPECT_EQ(Run({"list", Path("missing.syx")}), 2);
    EXPECT_EQ(err_.str(), "varnock-lib: " + Path("missing.syx") + ": Read error\n");

    // The track has no end event, so reading fails after the data set was already found.
    const std::string cut =
        WriteFile("cut.mid", Concat({SmfHeader(1), Track(SysExEvent(kSystem))}));
    EXPECT_EQ(Run({"list", cut}), 2);
    EXPECT_EQ(out_.str(), "System @ 0x100000 : 0x32\n") << "what was read is still listed";
}

// A file without any D-10 data set keeps the reader's status but says so;
// a FIFO is not waited on.
TEST_F(CommandTest, ListSaysWhenAFileHoldsNoInstrumentData) {
    // The byte after F0 names the maker, and 0x43 is not the D-10's, so the message is well formed
    // but of no use here.
    const Bytes otherMaker = {0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7};
    for (const std::string& path :
         {WriteFile("empty.syx", {}), WriteFile("other.syx", otherMaker)}) {
        EXPECT_EQ(Run({"list", path}), 0) << path;
        EXPECT_EQ(out_.str(), "");
        EXPECT_EQ(err_.str(), "varnock-lib: " + path + ": holds no D-10 data\n");
    }
    const std::string fifo = Path("pipe.syx");
    // Opening a FIFO that nobody writes to would block, so the command has to look at the kind of
    // file first.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(Run({"list", fifo}), 2);
    EXPECT_EQ(err_.str(), "varnock-lib: " + fifo + ": not a regular file\n");
}

// An option given twice is refused rather than one of the two taken.
TEST_F(CommandTest, ARepeatedOptionIsRefused) {
    const std::string syx = WriteFile("a.syx", kSystem);
    // 64 rather than 3 shows that the arguments are refused before a MIDI system is needed.
    EXPECT_EQ(Run({"send", syx, "--out", "0", "--out", "1"}), 64);
    EXPECT_NE(err_.str().find("send: option --out given twice"), std::string::npos) << err_.str();
}

// Progress is drawn only on a terminal, and a message never shares its line.
TEST_F(CommandTest, ProgressIsDrawnOnlyOnATerminalAndOnItsOwnLine) {
    const std::string syx = WriteFile("a.syx", Concat({kSystem, kTone, DataSet(0x080200, Ramp(246)),
                                                       DataSet(0x080400, Ramp(246))}));
    // The fake device still takes messages, but nothing behind it answers.
    midi_.onLongSent = nullptr;
    // With --in, send waits to read its data back, so a silent instrument is a failure.
    EXPECT_EQ(RunMidi(cli::RunSend, {syx, "--out", "0", "--in", "0"}), 3);
    EXPECT_EQ(err_.str().find("sending"), std::string::npos) << err_.str();

    terminal_ = true;
    EXPECT_EQ(RunMidi(cli::RunSend, {syx, "--out", "0", "--in", "0"}), 3);
    const std::string err = err_.str();
    // All four data sets go out before the silence is noticed, so the bar is full when the message
    // comes. The newline straight after the bar puts that message on a line of its own.
    EXPECT_NE(err.find("sending 4/4 ["), std::string::npos) << err;
    EXPECT_NE(err.find("]\nvarnock-lib: send: no answer"), std::string::npos) << err;
}

TEST_F(CommandTest, ConvertRoundTripsBothFormats) {
    // The third set has its device byte given explicitly. The round trip has to bring that byte
    // back too.
    const Bytes original = Concat({kSystem, kTone, DataSet(0x030000, Ramp(16), 0x10)});
    const std::string syx = WriteFile("in.syx", original);
    ASSERT_EQ(Run({"convert", syx, Path("out.MID"), "--comment", "My set"}), 0) << err_.str();
    ASSERT_EQ(Run({"list", Path("out.MID")}), 0);
    // A MIDI file also carries text: the comment comes first and the credit line last. Neither
    // belongs in a .syx file, so the conversion back must give the original bytes exactly.
    EXPECT_EQ(out_.str(), "\"My set\"\nSystem @ 0x100000 : 0x32\nTone mem  @ 0x80000: ABCDEFGHIJ\n"
                          "Timbre temp  Msg @ 0x30000 : 16\n\"" +
                              std::string(kCreditText) + "\"\n");
    ASSERT_EQ(Run({"convert", Path("out.MID"), Path("back.syx")}), 0);
    EXPECT_EQ(ReadFile("back.syx"), original);

    ASSERT_EQ(Run({"convert", syx, Path("other.syx"), "--device", "17"}), 0);
    // Byte 2 of a data set, after F0 and the maker's byte, is the device number.
    EXPECT_EQ(ReadFile("other.syx")[2], 17);
}

TEST_F(CommandTest, ConvertRefusesBadArgumentsAndKeepsOldFiles) {
    const std::string syx = WriteFile("in.syx", kSystem);
    const std::string old = WriteFile("old.mid", {'o', 'l', 'd'});
    // The codes show how far each call gets: 64 before any file is read, 1 and 2 while reading the
    // input, 3 while writing the output. Most cases name the existing old.mid as the target, which
    // must survive them all.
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
        // Exactly one newline: each refusal is a single line.
        EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
    }
    EXPECT_EQ(ReadFile("old.mid"), (Bytes{'o', 'l', 'd'}));
    // 128 characters is the longest comment accepted; 129 was refused above.
    EXPECT_EQ(Run({"convert", syx, Path("ok.syx"), "--comment", std::string(128, 'c')}), 0);
}

// A data set the output cannot hold as it was read is named and fails the
// command, or is left out when the user allows it; never moved or cut.
TEST_F(CommandTest, ConvertNeverMovesOrCutsADataSet) {
    Bytes broken = DataSet(0x100000, Ramp(4));
    // Eight bytes come before the data (five of header, three of address), so index 9 is the
    // second data byte.
    broken[9] = 0xF0; // a MIDI file's event may carry any byte
    // The last address byte is 0x80. Address bytes have seven bits, so it cannot be sent as
    // written, and carrying it over would name another address.
    const Bytes moved = testsupport::HandDataSet(0x085080, Ramp(10)); // 08 50 80
    // One byte more than the 383 a .syx file reads back.
    const Bytes longSet = DataSet(0x080000, Ramp(384));
    const std::string mid = WriteFile(
        "in.mid", Concat({SmfHeader(1),
                          Track(Concat({SysExEvent(broken), SysExEvent(moved), SysExEvent(longSet),
                                        SysExEvent(kSystem), EndOfTrack()}))}));
    const std::string brokenLine =
        "varnock-lib: left out the data set at 0x100000: it holds bytes above 0x7F\n";
    const std::string movedLine =
        "varnock-lib: left out the data set at 0x85080: its address holds a byte above 0x7F\n";
    const std::string longLine = "varnock-lib: left out the data set at 0x80000: its 384 data "
                                 "bytes are more than a .syx file reads back (383)\n";
    const std::string syx = WriteFile("out.syx", {'o', 'l', 'd'});
    // The three lines come in file order, then the refusal. The good system data set is not
    // written either, since the conversion is all or nothing by default.
    EXPECT_EQ(Run({"convert", mid, syx}), 3);
    EXPECT_EQ(err_.str(), brokenLine + movedLine + longLine + "varnock-lib: convert: " + syx +
                              " not written: 3 data sets cannot be written as they were read "
                              "(--allow-partial writes the others)\n");
    EXPECT_EQ(ReadFile("out.syx"), (Bytes{'o', 'l', 'd'}));

    EXPECT_EQ(Run({"convert", mid, syx, "--allow-partial"}), 0);
    EXPECT_EQ(err_.str(), brokenLine + movedLine + longLine);
    // Only the fourth data set is left, byte for byte.
    EXPECT_EQ(ReadFile("out.syx"), kSystem);

    // The length limit belongs to .syx files. The other two sets stay out, because their bytes
    // above 0x7F are wrong in either format.
    EXPECT_EQ(Run({"convert", mid, Path("out.mid"), "--allow-partial"}), 0);
    EXPECT_EQ(err_.str(), brokenLine + movedLine) << "a MIDI file holds the long one whole";
    LoadedLibrary back;
    ASSERT_EQ(ReadMid(back, ReadFile("out.mid")), FileStatus::Read);
    // The long set and the system set.
    ASSERT_EQ(back.library.size(), 2u);
    EXPECT_EQ(EntryData(back.library[0]), Ramp(384));
}

TEST_F(CommandTest, ConvertWithoutInstrumentDataKeepsTheTarget) {
    const Bytes otherMaker{0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7};
    // A file with no bytes, one with another maker's message, and a MIDI file with a text and that
    // same message. All three can be read, so the failure is code 3, not a read error.
    const std::pair<const char*, Bytes> inputs[] = {
        {"empty.syx", {}},
        {"other.syx", otherMaker},
        {"text.mid", Concat({SmfHeader(1), Track(Concat({MetaEvent(0x03, "a song"),
                                                         SysExEvent(otherMaker), EndOfTrack()}))})},
    };
    for (const auto& [name, bytes] : inputs) {
        const std::string in = WriteFile(name, bytes);
        const std::string old = WriteFile("old.syx", {'o', 'l', 'd'});
        EXPECT_EQ(Run({"convert", in, old}), 3) << name;
        EXPECT_EQ(err_.str(), "varnock-lib: convert: " + in + " holds no D-10 data sets; " + old +
                                  " is not written\n");
        EXPECT_EQ(ReadFile("old.syx"), (Bytes{'o', 'l', 'd'})) << name;
    }
}

// Renaming over a file the user may not write is refused, before the
// instrument is asked for anything.
TEST_F(CommandTest, ReadOnlyTargetsAreNotReplaced) {
    const std::string syx = WriteFile("in.syx", kSystem);
    const std::string old = WriteFile("old.mid", {'o', 'l', 'd'});
    ::chmod(old.c_str(), 0444);
    EXPECT_EQ(Run({"convert", syx, old}), 3);
    EXPECT_EQ(err_.str(), "varnock-lib: convert: " + old + " is read-only; it is not replaced\n");
    // Forgets earlier messages, so that the empty list below proves that dump asked for nothing.
    midi_.ClearSent();
    EXPECT_EQ(RunMidi(cli::RunDump, {old, "--in", "0", "--out", "0", "--areas", "SYSTEM"}), 3);
    EXPECT_EQ(err_.str(), "varnock-lib: dump: " + old + " is read-only; it is not replaced\n");
    EXPECT_TRUE(midi_.LongSent().empty());
    EXPECT_EQ(ReadFile("old.mid"), (Bytes{'o', 'l', 'd'}));
    ::chmod(old.c_str(), 0644);
    // The same call works once the file is writable again, so the permission was the sole
    // obstacle.
    EXPECT_EQ(Run({"convert", syx, old}), 0);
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
    // 14 common bytes and four partials of 58 bytes make 14 + 4 x 58 = 246, the whole tone. All
    // partials are set to zero so that the expected text is simple.
    for (int p = 0; p < 4; ++p) {
        std::fill(tone.begin() + 14 + 58 * p, tone.begin() + 14 + 58 * (p + 1), 0);
    }
    tone[14 + kPartialPEnvLevel0] = 0; // -50
    // One value in the second partial that is not zero, to show that each partial is read from its
    // own offset.
    tone[14 + 58 + kPartialTvaLevel] = 77;
    // Ten bytes of filling bring the tone to 256, a full memory slot. It must still print as one
    // tone.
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
    // Five lines for the common part, then 52 for each partial: its title and 51 parameters. That
    // is 213 lines a tone, 426 in all.
    ASSERT_EQ(all.size(), 2u * (5 + 4 * 52)) << "two tones, the system data set is no tone";
    EXPECT_EQ(
        std::vector<std::string>(all.begin(), all.begin() + 6),
        (std::vector<std::string>{"Tone @ 0x40000: Soft Pad 1", "  Structure 1-2: 3",
                                  "  Structure 3-4: 13", "  Partial mute: 1=on 2=off 3=on 4=off",
                                  "  Env Mode: No sustain", "  Partial 1: Bass Drum 1"}));
    EXPECT_EQ(all[6], "    P-Env Time 1: 0");
    EXPECT_EQ(all[10], "    P-Env Level 0: -50");
    EXPECT_EQ(all[57], "  Partial 2: SQUARE") << "structure 3 has a PCM partial first";
    // The second tone starts right after the 213 lines of the first.
    EXPECT_EQ(all[213], "Tone @ 0x80200: Soft Pad 1");
    EXPECT_NE(text.find("    TVA Level: 77\n"), std::string::npos);

    const std::string none = WriteFile("none.syx", kSystem);
    // A file without tones is no error: the remark goes to the error stream and the code stays 0.
    EXPECT_EQ(Run({"show", none}), 0);
    EXPECT_EQ(out_.str(), "");
    EXPECT_EQ(err_.str(), "varnock-lib: " + none + ": no tone data\n");
}

// Show reads a file as it prints it: every tone of one larger than the
// reader's window comes out in order, and nothing of one that fails.
TEST_F(CommandTest, ShowPrintsEveryToneOfALargeFileAndNothingOfOneThatFails) {
    Bytes many;
    constexpr int kTones = 400; // about 110 KB
    for (int i = 0; i < kTones; ++i) {
        // The remainder by 64 keeps the address valid: 63 x 0x200 is 0x7E00, so the middle byte
        // stays below 0x80. The addresses therefore repeat after 64 tones.
        const Bytes set = DataSet(0x040000 + 0x200 * static_cast<SynthAddress>(i % 64),
                                  Ramp(246, static_cast<std::uint8_t>('A' + i % 26)));
        many.insert(many.end(), set.begin(), set.end());
    }
    ASSERT_EQ(Run({"show", WriteFile("many.syx", many)}), 0) << err_.str();
    std::istringstream lines(out_.str());
    int tones = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("Tone @ ", 0) == 0) {
            char expected[48];
            std::snprintf(expected, sizeof expected,
                          "Tone @ 0x%x: ", 0x040000 + 0x200 * (tones % 64));
            // Counting the tones gives the address expected next, so one that is lost, doubled or
            // out of order shows at once.
            EXPECT_EQ(line.rfind(expected, 0), 0u) << line;
            ++tones;
        }
    }
    EXPECT_EQ(tones, kTones);

    // The tone itself is complete, but the track has no end event. Unlike list, show prints
    // nothing of such a file.
    const std::string cut = WriteFile("cut.mid", Concat({SmfHeader(1), Track(SysExEvent(kTone))}));
    EXPECT_EQ(Run({"show", cut}), 2);
    EXPECT_EQ(out_.str(), "");
    EXPECT_EQ(err_.str(), "varnock-lib: " + cut + ": Read error\n");
}

TEST_F(CommandTest, DecodePrintsEveryMessageOfBothFormats) {
    Bytes bad = DataSet(0x100000, {64});
    // The last byte is the closing F7 and the one before it the checksum. Flipping one bit makes
    // the checksum wrong and leaves the data readable.
    bad[bad.size() - 2] ^= 1;
    // The third message breaks off after two bytes.
    const std::string syx = WriteFile("in.syx", Concat({kSystem, bad, {0xF0, 0x41}}));
    // A bad checksum and an unfinished message are printed as findings; the command itself still
    // succeeds.
    ASSERT_EQ(Run({"decode", syx}), 0) << err_.str();
    EXPECT_EQ(out_.str(), "DT1 device 17: System, bytes 0-49, checksum OK\n"
                          "DT1 device 17: System: Master tune = 440 Hz, step 64, checksum BAD\n"
                          "Error: unterminated exclusive message, 2 bytes\n");

    // The second event is a plain note: delta time 0, status 0x90 for channel 1, key 69 (A4),
    // velocity 1.
    const std::string mid = WriteFile(
        "in.mid", Concat({SmfHeader(1),
                          Track(Concat({SysExEvent(kTone), {0x00, 0x90, 69, 1}, EndOfTrack()}))}));
    ASSERT_EQ(Run({"decode", mid}), 0) << err_.str();
    EXPECT_EQ(out_.str(), "DT1 device 17: Tone memory i01, bytes 0-245 'ABCDEFGHIJ', checksum OK\n"
                          "Note on A4 velocity 1 channel 1\n");

    EXPECT_EQ(Run({"decode", WriteFile("text.txt", {'h', 'i'})}), 1);
    EXPECT_EQ(Run({"decode", Path("missing.syx")}), 2);
    EXPECT_EQ(err_.str(), "varnock-lib: " + Path("missing.syx") + ": Read error\n");
    EXPECT_EQ(Run({"decode"}), 64);
}

TEST_F(CommandTest, HelpForEveryCommandAndOneLineErrors) {
    for (const char* command :
         {"list", "show", "convert", "decode", "ports", "send", "dump", "backup", "restore"}) {
        EXPECT_EQ(Run({command, "--help"}), 0) << command;
        // The usage text has to be the very start of the output.
        EXPECT_EQ(out_.str().rfind(std::string("usage: varnock-lib ") + command, 0), 0u) << command;
    }
    EXPECT_EQ(Run({"--help"}), 0);
    EXPECT_NE(out_.str().find("dump OUT --in N --out N --areas LIST"), std::string::npos);
    EXPECT_EQ(Run({}), 64);
    EXPECT_EQ(Run({"frobnicate"}), 64);
    EXPECT_EQ(err_.str(), "varnock-lib: unknown command 'frobnicate' (see varnock-lib --help)\n");
    // An option at the end without its value is a usage error as well.
    EXPECT_EQ(Run({"send", "x.syx", "--out"}), 64);
    EXPECT_EQ(Run({"ports"}), 3) << "no MIDI system in this environment";
}

TEST_F(CommandTest, PortsListsTheDevices) {
    midi_.inputNames = {"In A", "In B"};
    out_.str("");
    cli::Console console{out_, err_};
    EXPECT_EQ(cli::RunPorts(cli::CommandLine{}, midi_, console), 0);
    // These numbers are what --in and --out take; the tests below use --out 0 for this one output.
    EXPECT_EQ(out_.str(), "in  0: In A\nin  1: In B\nout 0: Fake Out\n");
}

// An empty list is never just silence: it says which MIDI systems could not be used.
TEST_F(CommandTest, PortsSaysWhyAListIsEmpty) {
    midi_.inputNames = {};
    midi_.outputNames = {};
    midi_.unavailable = {"no ALSA sequencer (/dev/snd/seq missing)", "no JACK server running"};
    cli::Console console{out_, err_};
    EXPECT_EQ(cli::RunPorts(cli::CommandLine{}, midi_, console), 0);
    EXPECT_EQ(out_.str(), "in : none\nout: none\n"
                          "not used: no ALSA sequencer (/dev/snd/seq missing), no JACK server "
                          "running\n");

    // Now one of the two lists has an entry, and the MIDI system that could not be used is still
    // named.
    out_.str("");
    midi_.outputNames = {"Fake Out"};
    midi_.unavailable = {"no JACK server running"};
    EXPECT_EQ(cli::RunPorts(cli::CommandLine{}, midi_, console), 0);
    EXPECT_EQ(out_.str(), "in : none\nout 0: Fake Out\nnot used: no JACK server running\n");
}

TEST_F(CommandTest, SendLoadsTheLibraryWithProgress) {
    terminal_ = true;
    Bytes system(50, 0);
    // A byte to look for in the instrument's memory afterwards.
    system[0] = 99;
    const std::string syx = WriteFile("in.syx", DataSet(0x100000, system));
    // Without --in there is nothing to read back, so the report says sent and makes no claim that
    // the data was verified.
    EXPECT_EQ(RunMidi(cli::RunSend, {syx, "--out", "0"}), 0) << err_.str();
    EXPECT_EQ(d10_.Memory().Bytes(InstrumentArea::System)[0], 99);
    EXPECT_NE(err_.str().find("sending 1/1 ["), std::string::npos) << err_.str();
    EXPECT_NE(err_.str().find("sent 1 data sets"), std::string::npos);

    // The fake system has a single output, number 0. A number that does not exist is treated as
    // wrong usage.
    EXPECT_EQ(RunMidi(cli::RunSend, {syx, "--out", "1"}), 64);
    EXPECT_EQ(err_.str(), "varnock-lib: send: --out 1: no such device (see varnock-lib ports)\n");
}

// A device that will not open is named with its code and the system's reason,
// also when only the output is wanted.
TEST_F(CommandTest, ADeviceThatWillNotOpenSaysWhy) {
    const std::string syx = WriteFile("in.syx", kSystem);
    midi_.outputOpenErrors = {MidiError::kAllocated};
    // The driver's own words, which must appear after the numeric code in the message.
    midi_.openFailure = "Device or resource busy";
    EXPECT_NE(RunMidi(cli::RunSend, {syx, "--out", "0"}), 0);
    EXPECT_EQ(err_.str(), "varnock-lib: Varnock: Cannot open MIDI Out device 'Fake Out' (4): "
                          "Device or resource busy\n"
                          "varnock-lib: send: the MIDI devices did not open\n");
}

TEST_F(CommandTest, BackupAndRestoreRoundTripTheMemorySlotsVerified) {
    // Copies the four areas that a backup is expected to bring back, so the state can be compared
    // as one block before and after.
    const auto slots = [this] {
        Bytes all;
        for (const InstrumentArea area :
             {InstrumentArea::System, InstrumentArea::ToneMemory, InstrumentArea::TimbreMemory,
              InstrumentArea::PatchMemory}) {
            const auto bytes = d10_.Memory().Bytes(area);
            all.insert(all.end(), bytes.begin(), bytes.end());
        }
        return all;
    };
    // Writes straight into the virtual instrument's memory, not by MIDI, so memory protect does
    // not stop it.
    const auto overwrite = [this] {
        for (const InstrumentArea area :
             {InstrumentArea::ToneMemory, InstrumentArea::PatchMemory}) {
            const auto bytes = d10_.Memory().Bytes(area);
            std::fill(bytes.begin(), bytes.begin() + 100, 0x33);
        }
    };
    const std::string path = Path("whole.syx");
    const Bytes kept = slots();
    ASSERT_EQ(RunMidi(cli::RunBackup, {path, "--in", "0", "--out", "0"}), 0) << err_.str();
    EXPECT_NE(err_.str().find(", verified\n"), std::string::npos) << err_.str();

    overwrite();
    // Guards the test itself: if the overwriting changed nothing, the restore below would prove
    // nothing.
    ASSERT_NE(slots(), kept);
    ASSERT_EQ(RunMidi(cli::RunRestore, {path, "--in", "0", "--out", "0", "--verify"}), 0)
        << err_.str();
    EXPECT_EQ(slots(), kept);
    EXPECT_NE(err_.str().find(", verified\n"), std::string::npos) << err_.str();

    // With memory protect on the restore changes nothing, and says where.
    overwrite();
    // Protected memory ignores writes but still answers requests, so the check after the restore
    // finds the old bytes. The system area was not overwritten; the first difference is therefore
    // in tone memory, at 080000.
    d10_.SetMemoryProtect(true);
    EXPECT_EQ(RunMidi(cli::RunRestore, {path, "--in", "0", "--out", "0", "--verify"}), 3);
    EXPECT_NE(err_.str().find("does not hold the data set at 080000"), std::string::npos)
        << err_.str();
    EXPECT_NE(err_.str().find("memory protect is on"), std::string::npos);
    EXPECT_EQ(err_.str().find(", verified"), std::string::npos);
}

// The instrument is gone: each command that waits for it stops after a
// few requests in a row without answer and says so, with no hint that
// does not apply; none exits 0.
TEST_F(CommandTest, ALostInstrumentIsToldOnceAndFailsTheCommand) {
    const std::string whole = Path("whole.syx");
    // This backup must come before the instrument goes silent, because restore and send need a
    // real file to work from.
    ASSERT_EQ(RunMidi(cli::RunBackup, {whole, "--in", "0", "--out", "0"}), 0) << err_.str();
    midi_.onLongSent = nullptr;
    const std::string kept = WriteFile("kept.syx", {'o', 'l', 'd'});
    const std::vector<std::string> devices = {"--in", "0", "--out", "0"};
    const struct {
        MidiCommand run;
        std::vector<std::string> args;
        std::string line;
    } cases[] = {
        {cli::RunRestore,
         {whole, "--verify"},
         "varnock-lib: restore: no answer from the instrument\n"},
        {cli::RunBackup,
         {kept},
         "varnock-lib: backup: " + kept + " not saved: no answer from the instrument\n"},
        {cli::RunSend, {whole}, "varnock-lib: send: no answer from the instrument\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), devices.begin(), devices.end());
        midi_.ClearSent();
        EXPECT_EQ(RunMidi(c.run, args), 3) << c.line;
        const std::string err = err_.str();
        EXPECT_NE(err.find(c.line), std::string::npos) << err;
        // None of the other explanations may appear: an instrument that does not answer has not
        // been shown to hold wrong data or to be protected.
        EXPECT_EQ(err.find("does not hold"), std::string::npos) << err;
        EXPECT_EQ(err.find("memory protect"), std::string::npos) << err;
        EXPECT_EQ(err.find("--allow-partial"), std::string::npos) << err;
        EXPECT_EQ(err.find(", verified"), std::string::npos) << err;
        // Byte 4 is the command, and 0x11 is a request for data. The data sets that restore and
        // send transmit carry 0x12 and are not counted.
        const auto requests =
            std::count_if(midi_.LongSent().begin(), midi_.LongSent().end(),
                          [](const Bytes& m) { return m.size() > 4 && m[4] == 0x11; });
        EXPECT_LE(requests, 6) << "two tries each of three blocks, no more";
    }
    EXPECT_EQ(ReadFile("kept.syx"), (Bytes{'o', 'l', 'd'}));
}

// send --in compares what it sent with what the instrument then holds, as
// restore --verify does: a peer that takes no writes fails the command.
TEST_F(CommandTest, SendWithInputFailsWhenTheInstrumentDoesNotHoldIt) {
    const std::string syx = WriteFile("in.syx", kSystem);
    const auto answer = midi_.onLongSent;
    // Passes on requests and swallows data sets. The instrument thus answers, but with what it
    // held before.
    midi_.onLongSent = [&](const Bytes& message) {
        if (message.size() > 4 && message[4] == 0x11) {
            answer(message);
        }
    };
    EXPECT_EQ(RunMidi(cli::RunSend, {syx, "--out", "0", "--in", "0"}), 3);
    EXPECT_NE(err_.str().find("the instrument does not hold the data set at 100000"),
              std::string::npos)
        << err_.str();
    // The success line must not appear before the comparison has passed.
    EXPECT_EQ(err_.str().find("sent 1 data sets"), std::string::npos) << err_.str();

    midi_.onLongSent = answer;
    // The same call with the full connection back in place succeeds, so the lost writes were the
    // cause.
    EXPECT_EQ(RunMidi(cli::RunSend, {syx, "--out", "0", "--in", "0"}), 0) << err_.str();
    EXPECT_NE(err_.str().find("sent 1 data sets, verified\n"), std::string::npos) << err_.str();
}

TEST_F(CommandTest, MonitorPrintsEachArrivingMessageUntilStopped) {
    // Delivery times are set on the fixture's clock, counted from now; the monitor prints the
    // milliseconds since it started.
    const std::uint32_t start = clock_.Milliseconds();
    midi_.DeliverAt(start + 10, kSystem);
    midi_.DeliverAt(start + 20, {0x90, 60, 100});
    // Offset 64 is byte 50 of the first partial, after the 14 common bytes.
    midi_.DeliverAt(start + 30, DataSet(0x040000 + 64, {45})); // a second exclusive one
    // Due at 200 ms, after the stop at 100 ms, so it must not appear in the output.
    midi_.DeliverAt(start + 200, {0xFE});
    out_.str("");
    cli::Console console{out_, err_};
    cli::CommandLine command = Command({"--in", "0"});
    cli::MidiEnvironment midi;
    midi.clock = &clock_;
    midi.stopRequested = [&] { return clock_.Milliseconds() >= start + 100; };
    EXPECT_EQ(cli::RunMonitor(command, midi_, midi, console), 0) << err_.str();
    EXPECT_EQ(out_.str(), "      10 in  DT1 device 17: System, bytes 0-49, checksum OK\n"
                          "      20 in  Note on C4 velocity 100 channel 1\n"
                          "      30 in  DT1 device 17: Tone temp 1, partial 1: TVA-Env Time 2 = "
                          "45, checksum OK\n");
    EXPECT_FALSE(midi_.InputOpen()) << "the input is closed again";

    command = Command({"--in", "5"});
    // If a device that does not exist were accepted by mistake, this would end the monitor at once
    // instead of letting the test hang.
    midi.stopRequested = [] { return true; };
    EXPECT_EQ(cli::RunMonitor(command, midi_, midi, console), 64);
}

TEST_F(CommandTest, DumpSavesTheAreasAsTheDialogDoes) {
    const std::string path = Path("dump.syx");
    // SYSTEM is named first but has the higher address; the file is in the library's own order,
    // not the order typed. 03 00 10 is the second timbre because each takes 16 bytes.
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

    // A wrong area name is refused with the list of valid ones, so the user need not look them up.
    EXPECT_EQ(RunMidi(cli::RunDump, {path, "--in", "0", "--out", "0", "--areas", "SYSTEMS"}), 64);
    EXPECT_EQ(err_.str().rfind("varnock-lib: dump: unknown area \"SYSTEMS\"; the areas are "
                               "\"TONE TEMP AREA\", ",
                               0),
              0u);
}

TEST_F(CommandTest, DumpWithoutAnswersKeepsTheOldFile) {
    midi_.onLongSent = nullptr; // the instrument is switched off
    const std::string old = WriteFile("old.mid", {'o', 'l', 'd'});
    // Even with --allow-partial a dump that got no block at all fails: an empty file must not
    // replace the old one.
    EXPECT_EQ(RunMidi(cli::RunDump,
                      {old, "--in", "0", "--out", "0", "--areas", "SYSTEM", "--allow-partial"}),
              3);
    EXPECT_EQ(ReadFile("old.mid"), (Bytes{'o', 'l', 'd'}));
    for (const std::string& line :
         {std::string("varnock-lib: Sysex Request Timeout: Address: 0x100000 Channel: 17\n"),
          std::string("varnock-lib: Varnock: Library Save Error (2)\n"),
          "varnock-lib: dump: " + old + " not saved: the instrument answered no request\n"}) {
        EXPECT_NE(err_.str().find(line), std::string::npos) << err_.str();
    }
}

// The instrument goes away half-way through: by default the dump fails at
// the first block without an answer and the old file stays.
TEST_F(CommandTest, DumpThatLosesTheInstrumentFailsUnlessPartialIsAllowed) {
    int answered = 0;
    const auto answer = midi_.onLongSent;
    // Lets the first three messages through and drops the rest. It reads the counter by reference,
    // so setting answered back to 0 below brings the instrument back for three more.
    midi_.onLongSent = [&](const testsupport::Bytes& message) {
        if (answered < 3) {
            ++answered;
            answer(message);
        }
    };
    const std::string old = WriteFile("old.syx", {'o', 'l', 'd'});
    const std::vector<std::string> dump = {
        old, "--in", "0", "--out", "0", "--areas", "TIMBRE TEMP AREA"};
    EXPECT_EQ(RunMidi(cli::RunDump, dump), 3);
    EXPECT_EQ(ReadFile("old.syx"), (Bytes{'o', 'l', 'd'}));
    EXPECT_EQ(midi_.LongSent().size(), 5u) << "three answered, two tries of the fourth, no more";
    const std::string err = err_.str();
    EXPECT_NE(err.find("varnock-lib: Varnock: Library Save Error (3)\n"), std::string::npos);
    EXPECT_NE(err.find("varnock-lib: dump: " + old +
                       " not saved: a block got no answer (--allow-partial saves the others)\n"),
              std::string::npos)
        << err;
    EXPECT_EQ(err.find("saved 3"), std::string::npos) << err;

    answered = 0;
    std::vector<std::string> partial = dump;
    partial.push_back("--allow-partial");
    EXPECT_EQ(RunMidi(cli::RunDump, partial), 0);
    // Each block is 16 data bytes with 10 bytes around them: header, address, checksum and F7.
    EXPECT_EQ(ReadFile("old.syx").size(), 3u * 26);
    EXPECT_NE(err_.str().find("varnock-lib: Varnock: Library saved without 5 of 8 blocks (no "
                              "answer)\nsaved 3 blocks, 5 left out (no answer)\n"),
              std::string::npos)
        << err_.str();
}

// The process's file size limit makes the real write fail, as a full disk
// would; the system's reason is told and nothing claims success.
TEST_F(CommandTest, DumpOnAFullDiskSaysWhy) {
    const std::string old = WriteFile("old.syx", {'o', 'l', 'd'});
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    // Going over the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets the
    // write fail with EFBIG, the reason expected below.
    auto handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved;
    // Only the soft limit is lowered, so it can be raised again afterwards. 1000 bytes is less
    // than four tones of the 32 asked for.
    limit.rlim_cur = 1000;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    // The result is kept and the limit and handler are put back before any check, so that the test
    // program's own output is not cut short.
    const int exit =
        RunMidi(cli::RunDump, {old, "--in", "0", "--out", "0", "--areas", "TONE MEMORY i01-i32"});
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, handler);
    EXPECT_EQ(exit, 3);
    EXPECT_EQ(ReadFile("old.syx"), (Bytes{'o', 'l', 'd'}));
    const std::string err = err_.str();
    EXPECT_NE(err.find("varnock-lib: dump: " + old + " not saved: " + std::strerror(EFBIG) + "\n"),
              std::string::npos)
        << err;
    EXPECT_EQ(err.find("saved 4 blocks"), std::string::npos) << err;
    // All four blocks were requested, so the failure came from the writing and not from the
    // instrument.
    EXPECT_EQ(midi_.LongSent().size(), 4u);
}

} // namespace
} // namespace varnock::testsupport
