// varnock-vd10 --audio jack on a private JACK server: a note sent to its
// MIDI input comes out of its audio ports into a client of the test.

#include <gtest/gtest.h>

#include <jack/jack.h>
#include <jack/midiport.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/JackServer.h"
#include "tests/support/ProgramOutput.h"

namespace varnock::testsupport {
namespace {

namespace fs = std::filesystem;

// The process number keeps test processes running side by side apart; the name serves for the JACK
// client and for the directories of both tests.
const std::string kPortName = "vd10-audio-" + std::to_string(getpid());
constexpr int kReadyTimeoutMs = 10000;

// A JACK client with a MIDI output that plays one queued message and an
// audio input whose loudest sample it keeps; it notes every client that
// comes after it.
class Listener {
  public:
    Listener() {
        // JackNoStartServer makes the open fail when no server runs, instead of starting one. The
        // pointers then stay null and Open() tells the test.
        client_ = jack_client_open(("listener-" + std::to_string(getpid())).c_str(),
                                   JackNoStartServer, nullptr);
        if (client_ == nullptr) {
            return;
        }
        midi_ =
            jack_port_register(client_, "midi_out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        audio_ =
            jack_port_register(client_, "audio_in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        // JACK takes callbacks only while a client is inactive, so both are set before
        // jack_activate.
        jack_set_process_callback(client_, &Process, this);
        jack_set_client_registration_callback(client_, &Registered, this);
        jack_activate(client_);
    }
    ~Listener() {
        if (client_ != nullptr) {
            // Ends the calls to Process and Registered before the client and the members they use
            // go away.
            jack_deactivate(client_);
            jack_client_close(client_);
        }
    }
    bool Open() const { return client_ != nullptr && midi_ != nullptr && audio_ != nullptr; }
    int Connect(const std::string& from, const std::string& to) {
        return jack_connect(client_, from.c_str(), to.c_str());
    }
    // JACK gives the full name, client and port with a colon between, which is the form Connect
    // needs.
    std::string MidiName() const { return jack_port_name(midi_); }
    std::string AudioName() const { return jack_port_name(audio_); }

    void Play(std::uint8_t status, std::uint8_t key, std::uint8_t velocity) {
        // The bytes are written before pending_ is set, so Process sees them complete. There is
        // room for one message: call again only after Process has taken it.
        message_ = {status, key, velocity};
        pending_.store(true);
    }
    float Loudest() const { return loudest_.load(); }
    void ResetLoudest() { loudest_.store(0.0f); }
    std::vector<std::string> Clients() {
        std::lock_guard lock(mutex_);
        return clients_;
    }

  private:
    static void Registered(const char* name, int registered, void* self) {
        auto* listener = static_cast<Listener*>(self);
        // JACK also calls this, with 0, when a client leaves; that is ignored, so clients_ keeps
        // the names of those that have gone.
        if (registered != 0) {
            std::lock_guard lock(listener->mutex_);
            listener->clients_.emplace_back(name);
        }
    }
    static int Process(jack_nframes_t frames, void* self) {
        auto* listener = static_cast<Listener*>(self);
        void* midi = jack_port_get_buffer(listener->midi_, frames);
        // A MIDI output buffer must be cleared in every cycle, even one with nothing to send,
        // before events are written to it.
        jack_midi_clear_buffer(midi);
        // Reads and clears the flag in one step, so a message goes out in one cycle only, at its
        // first frame.
        if (listener->pending_.exchange(false)) {
            jack_midi_event_write(midi, 0, listener->message_.data(), listener->message_.size());
        }
        const auto* audio =
            static_cast<const float*>(jack_port_get_buffer(listener->audio_, frames));
        // Starts from the peak of earlier cycles, so a short sound between two polls of the test
        // is not missed.
        float loudest = listener->loudest_.load();
        for (jack_nframes_t i = 0; i < frames; ++i) {
            loudest = std::max(loudest, std::abs(audio[i]));
        }
        listener->loudest_.store(loudest);
        return 0;
    }

    jack_client_t* client_ = nullptr;
    jack_port_t* midi_ = nullptr;
    jack_port_t* audio_ = nullptr;
    std::array<std::uint8_t, 3> message_{};
    std::atomic<bool> pending_{false};
    std::atomic<float> loudest_{0.0f};
    // Guards clients_ alone. Process works with atomics instead, since a realtime callback must
    // not wait for a lock.
    std::mutex mutex_;
    std::vector<std::string> clients_;
};

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    // The condition is tried before the clock, so one that already holds passes whatever the
    // timeout.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

TEST(Vd10Audio, ANoteOverMidiSoundsAtTheJackOutputs) {
    std::unique_ptr<JackServer> jack;
    if (const std::string why = StartJackServer(jack, 64); !why.empty()) {
        SKIP_OR_FAIL(why);
    }
    const fs::path dir = fs::temp_directory_path() / kPortName;
    fs::create_directories(dir);
    // Opened before the program starts, because it notes only clients that come later; declared
    // after jack, it also closes before the server stops.
    Listener listener;
    ASSERT_TRUE(listener.Open());
    ChildProcess vd10(VARNOCK_VD10,
                      {"--api", "jack", "--port-name", kPortName, "--no-timing", "--audio", "jack"},
                      dir / "vd10.err");
    // The ports are connected by name further down, so the program has to be up first.
    ASSERT_TRUE(vd10.WaitFor("ready\n", kReadyTimeoutMs)) << ReadAll(dir / "vd10.err");
    EXPECT_NE(ReadAll(dir / "vd10.err").find("audio: JACK"), std::string::npos)
        << ReadAll(dir / "vd10.err");
    // A second client opened for the sound would add another name to this list.
    EXPECT_EQ(listener.Clients(), std::vector<std::string>{kPortName})
        << "MIDI and sound on one client";

    ASSERT_EQ(listener.Connect(listener.MidiName(), kPortName + ":in"), 0);
    ASSERT_EQ(listener.Connect(kPortName + ":out_left", listener.AudioName()), 0);

    // Gives Process some cycles to measure; without them the peak would be zero simply because
    // nothing had been read.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_LT(listener.Loudest(), 1e-6f) << "silent before the note";
    // Note on, first channel, key 60, velocity 110.
    listener.Play(0x90, 60, 110);
    EXPECT_TRUE(WaitUntil([&] { return listener.Loudest() > 0.01f; }, std::chrono::seconds(3)))
        << "loudest sample " << listener.Loudest();

    EXPECT_EQ(vd10.Stop(SIGTERM), 0) << ReadAll(dir / "vd10.err");
    fs::remove_all(dir);
}

// This machine has no sound card and no desktop sound server: the program
// must come up all the same, silent, and say why.
TEST(Vd10Audio, WithoutADesktopSoundServerItRunsSilentAndSaysWhy) {
    std::unique_ptr<JackServer> jack;
    // The server is needed here too: the sound goes to the desktop, but MIDI still runs over JACK.
    if (const std::string why = StartJackServer(jack, 256); !why.empty()) {
        SKIP_OR_FAIL(why);
    }
    const fs::path dir = fs::temp_directory_path() / (kPortName + "-desktop");
    fs::create_directories(dir);
    ChildProcess vd10(VARNOCK_VD10,
                      {"--api", "jack", "--port-name", kPortName, "--audio", "desktop"},
                      dir / "vd10.err");
    ASSERT_TRUE(vd10.WaitFor("ready\n", kReadyTimeoutMs)) << ReadAll(dir / "vd10.err");
    const std::string err = ReadAll(dir / "vd10.err");
    if (err.find("audio: silent: ") == std::string::npos) {
        GTEST_SKIP() << "this machine has a desktop sound output: " << err;
    }
    // The text compared is the status line with nothing after its last colon, so that line alone,
    // without a reason, fails.
    EXPECT_GT(err.size(), std::string("varnock-vd10: audio: silent: \n").size()) << err;
    EXPECT_EQ(vd10.Stop(SIGTERM), 0) << err;
    fs::remove_all(dir);
}

} // namespace
} // namespace varnock::testsupport
