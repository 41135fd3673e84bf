/*
 * Checks that changes to the built-in instrument's memory reach its state file, and that the user
 * is told when a file cannot be read or written. A test posts a change to the device and then lets
 * the event loop run, as the watch does its work from timers; the result is read back from the
 * file by a second instrument, or from the prompts recorded by the scripted prompter. Init gives
 * each test function an empty folder, and some tests delete it midway to make the saves fail.
 */
#include <QTest>

#include <csignal>
#include <filesystem>
#include <fstream>

#include "core/instrument/StateFile.h"
#include "core/instrument/VirtualMidiSystem.h"
#include "core/midi/Clock.h"
#include "gui/app/StateWatch.h"
#include "tests/support/DataSets.h"
#include "tests/support/ScriptedPrompter.h"

using namespace varnock;
using namespace varnock::testsupport;

namespace {

namespace fs = std::filesystem;

// The built-in instrument on a state file in a folder of its own, watched
// as the program watches it.
struct WatchedInstrument {
    // The watch is built from the system's state and device, so the system has to exist first.
    // Timing is switched off for the test instrument.
    explicit WatchedInstrument(const fs::path& statePath) {
        VirtualMidiOptions options;
        options.timing.enabled = false;
        options.statePath = statePath.string();
        system = std::make_unique<VirtualMidiSystem>(options, clock);
        watch = std::make_unique<StateWatch>(*system->State(), system->Device(), prompter);
    }
    void SetMasterTune(std::uint8_t value) {
        // Post hands the message to the device and WaitIdle waits until it has been worked
        // through, so the new value is in memory when this returns. It goes to the first byte of
        // the system area, the one that SavedMasterTune reads back.
        system->Device().Post(EncodedDataSet(kSystemAreaStart, {value}));
        system->Device().WaitIdle();
    }

    // Members are destroyed in reverse order: the watch goes first, then the system, and the
    // prompter and clock that they were given go last.
    SteadyClock clock;
    ScriptedPrompter prompter;
    std::unique_ptr<VirtualMidiSystem> system;
    std::unique_ptr<StateWatch> watch;
};

// Loads the file into a fresh instrument, so the running one cannot influence the answer. A file
// that is missing or unreadable gives -1, which equals no value set here, so a polling caller
// simply tries again.
int SavedMasterTune(const fs::path& path) {
    VirtualD10 saved;
    if (LoadStateFile(saved, path.string()) != FileStatus::Read) {
        return -1;
    }
    return saved.Memory().Bytes(InstrumentArea::System)[0];
}

} // namespace

class StateWatchTest : public QObject {
    Q_OBJECT

  private slots:
    void init() {
        // The process id keeps test programs that run side by side apart. Removing the folder
        // first clears what an earlier process with the same id may have left.
        dir_ = fs::temp_directory_path() / ("state-watch-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        path_ = dir_ / "virtual-d10.syx";
    }
    void cleanup() { fs::remove_all(dir_); }

    void WhatBecameOfAnUnreadableFileIsShownInABox() {
        // The temporary stream closes at the end of this statement, so the four bytes are on disk
        // before the instrument looks for its state.
        std::ofstream(path_) << "MThd";
        WatchedInstrument built(path_);
        built.prompter.Answer(PromptButton::Ok);
        built.watch->ShowNotices();
        QCOMPARE(built.prompter.Prompts().size(), std::size_t{1});
        const Prompt& box = built.prompter.Prompts()[0];
        QCOMPARE(box.caption, std::string("Varnock"));
        QCOMPARE(box.icon, PromptIcon::Exclamation);
        QVERIFY2(box.text.find(path_.string() + ".bad-") != std::string::npos, box.text.c_str());
        QVERIFY(box.text.find("factory memory") != std::string::npos);
    }

    void AChangeReachesTheFileWhileTheProgramRuns() {
        WatchedInstrument built(path_);
        built.SetMasterTune(44);
        // The macro runs the event loop between attempts, which lets the watch's timers fire, and
        // loads the file anew at each attempt.
        QTRY_COMPARE_WITH_TIMEOUT(SavedMasterTune(path_), 44, 5000);
        QVERIFY(built.prompter.Prompts().empty());
    }

    // Nothing ticks while the memory stays as saved; a change wakes the watch
    // until it is in the file.
    void TheWatchSleepsUntilAChangeComes() {
        WatchedInstrument built(path_);
        // Looks at the timers that are children of the watch; one active timer is enough.
        const auto ticking = [&] {
            for (const QTimer* timer : built.watch->findChildren<QTimer*>()) {
                if (timer->isActive()) {
                    return true;
                }
            }
            return false;
        };
        // Waits out the ticking that may follow construction, so that the ticking seen next comes
        // from the change.
        QTRY_VERIFY(!ticking());
        built.SetMasterTune(47);
        QTRY_VERIFY(ticking());
        QTRY_COMPARE_WITH_TIMEOUT(SavedMasterTune(path_), 47, 5000);
        QTRY_VERIFY(!ticking());
    }

    void AFailedSaveIsShownOnce() {
        WatchedInstrument built(path_);
        built.prompter.Answer(PromptButton::Ok);
        fs::remove_all(dir_); // nowhere to write any more
        built.SetMasterTune(45);
        QTRY_COMPARE_WITH_TIMEOUT(built.prompter.Prompts().size(), std::size_t{1}, 5000);
        QVERIFY(built.prompter.Prompts()[0].text.find("could not be saved") != std::string::npos);
        built.SetMasterTune(46);
        // Twice the settle time leaves room for another save to be tried after the second change,
        // and the count must still be one.
        QTest::qWait(2 * static_cast<int>(StateKeeper::kSettleMs));
        QCOMPARE(built.prompter.Prompts().size(), std::size_t{1});
    }

    // The save at the end of the run fails as the earlier ones did: the
    // failure is told again, without the promise of another try.
    void AFailedLastSaveIsToldAgainAtTheEnd() {
        WatchedInstrument built(path_);
        // Two answers are queued, one for the box during the run and one for the box from Finish.
        built.prompter.Answer({PromptButton::Ok, PromptButton::Ok});
        fs::remove_all(dir_);
        built.SetMasterTune(45);
        QTRY_COMPARE_WITH_TIMEOUT(built.prompter.Prompts().size(), std::size_t{1}, 5000);
        built.SetMasterTune(46);
        QVERIFY(!built.watch->Finish());
        QCOMPARE(built.prompter.Prompts().size(), std::size_t{2});
        const std::string& text = built.prompter.Prompts()[1].text;
        QVERIFY2(text.find("could not be saved in " + path_.string()) != std::string::npos,
                 text.c_str());
        QVERIFY2(text.find("tried again") == std::string::npos, text.c_str());
    }

    void StopSignalsSaveTheMemoryAndEndTheRun_data() {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGHUP") << SIGHUP;
        QTest::newRow("SIGINT") << SIGINT;
    }
    void StopSignalsSaveTheMemoryAndEndTheRun() {
        QFETCH(int, signal);
        WatchedInstrument built(path_);
        built.SetMasterTune(50);
        // Raised from inside the event loop, since exec has to be running for the signal to end
        // it. The watch must exist by then, because the default action of these signals is to end
        // the process.
        QTimer::singleShot(0, [signal] { std::raise(signal); });
        // Ends the loop should the signal not; the check below then fails.
        QTimer giveUp;
        giveUp.setSingleShot(true);
        connect(&giveUp, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        giveUp.start(5000);
        QCOMPARE(QCoreApplication::exec(), 0);
        QCOMPARE(SavedMasterTune(path_), 50); // saved before the loop ended
        // The memory is already in the file, so the last save has nothing to complain about and no
        // box appears.
        built.watch->Finish();
        QVERIFY(built.prompter.Prompts().empty());
    }

  private:
    // Made anew by init before each test function and data row; the state file itself does not
    // exist until a test or the watch writes it.
    fs::path dir_;
    fs::path path_;
};

QTEST_MAIN(StateWatchTest)
#include "StateWatchTest.moc"
