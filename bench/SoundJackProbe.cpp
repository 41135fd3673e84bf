// Plays a running varnock-vd10 over JACK and listens to its sound, for
// bench/sound_over_jack.py. Two clients of its own keep the graph in order:
// "<name>-keys" feeds the instrument's MIDI input, "<name>-ears" reads its
// audio outputs after it. First it times single notes, from the note-on's
// frame to the first frame that is not silent; then it keeps the
// instrument's 32 partials busy and counts the server's xruns.
//
//   sound_jack_probe INSTRUMENT_PORT NOTES SECONDS
//
// INSTRUMENT_PORT is the instrument's MIDI input ("bench-d10:in"); its audio
// outputs are found by their names out_left and out_right.

#include <jack/jack.h>
#include <jack/midiport.h>
#include <jack/ringbuffer.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/midi/SysExMessage.h"
#include "core/synth/MemoryMap.h"
#include "core/synth/ToneRecord.h"

namespace {

using namespace varnock;
using namespace std::chrono_literals;

// Drives an instrument through JACK and turns what comes back into latency and load figures. The
// main thread plays the script: it puts whole messages into a ring buffer, which KeysProcess
// empties into the MIDI port, and arms timed notes through atomics. EarsProcess reads the
// returning audio and publishes what it heard, which the main thread polls. All of them share one
// Probe, which main creates before the callbacks are registered and keeps until both clients are
// closed. The timed notes need the reverb off, so TimeNotes runs after SetUp and before
// PlayAndIdle, which switches it on.
constexpr std::uint8_t kDeviceId = 0x10;
// With the reverb off, silence is exactly zero: the first frame of a note is
// the first one that is not.
constexpr float kSilence = 0.0f;
// Asks for a run of silent periods, so that a single period of zeros does not pass for the end of
// a note.
constexpr int kPeriodsOfSilence = 16;
// Length of one busy or idle turn; PlayAndIdle plays whole turns, so the requested time is rounded
// up to a multiple of this.
constexpr auto kSegment = std::chrono::seconds(30);

// Four square partials that sustain at full level: a held note keeps all
// four of the instrument's partials busy.
ToneRecord BusyTone() {
    ToneRecord tone{};
    // Ten characters, padded with spaces and copied without a terminating zero.
    const std::string name = "Bench 4x  ";
    std::copy(name.begin(), name.end(), tone.begin() + kToneName);
    tone[kToneStructure12] = 0;
    tone[kToneStructure34] = 0;
    tone[kTonePartialMute] = 15;
    for (int p = 0; p < kPartialCount; ++p) {
        PartialRecord partial = Partial(tone, p);
        // Comes first because it lays down the base values that the lines below then change;
        // called later it could overwrite them.
        SetPlainPartial(partial);
        // Fine pitches 45, 48, 51 and 54 keep the four partials slightly apart, and the waveform
        // byte alternates between 0 and 1.
        partial[kPartialPitchFine] = static_cast<std::uint8_t>(45 + 3 * p);
        partial[kPartialPitchBender] = 1;
        partial[kPartialWaveform] = static_cast<std::uint8_t>(p & 1);
        partial[kPartialPulseWidth] = static_cast<std::uint8_t>(20 * p);
        partial[kPartialLfoRate] = 60;
        partial[kPartialLfoDepth] = 10;
        partial[kPartialTvfCutoff] = 70;
        partial[kPartialTvfResonance] = 10;
        partial[kPartialTvfKeyFollow] = 11;
        partial[kPartialTvfEnvDepth] = 40;
        partial[kPartialTvfEnvLevel2] = 80;
        partial[kPartialTvfEnvSustainLevel] = 60;
        partial[kPartialTvfEnvLevelCarried] = 60;
        partial[kPartialTvaEnvTime1 + 1] = 20;
        partial[kPartialTvaEnvTime4] = 20;
        partial[kPartialTvaEnvLevelCarried] = 100;
    }
    return tone;
}

// The state shared by the main thread and the JACK callbacks. The callbacks hold a plain pointer
// to it, so it must outlive both clients. Results go in pairs of a value and a flag: the value is
// stored first and the flag after it, so a reader that sees the flag also sees its value.
struct Probe {
    jack_client_t* keys = nullptr;
    jack_client_t* ears = nullptr;
    jack_port_t* midiOut = nullptr;
    std::array<jack_port_t*, 2> audioIn{};
    // Whole messages for the keys' process thread, each prefixed by its length.
    jack_ringbuffer_t* queue = nullptr;

    // A timed note: the frame the keys should play it at, or -1.
    std::atomic<std::int64_t> timedOffset{-1};
    // Valid once timedSent is true. It uses the server's frame count, as heardFrame does, so the
    // two can be subtracted although different clients wrote them.
    std::atomic<std::uint32_t> timedFrame{0};
    std::atomic<bool> timedSent{false};
    // What the ears heard: the first loud frame after the timed note, and
    // how many periods in a row were silent.
    std::atomic<bool> listening{false};
    std::atomic<std::uint32_t> heardFrame{0};
    std::atomic<bool> heard{false};
    std::atomic<int> silentPeriods{0};
    std::atomic<float> peak{0.0f};
    // Grows for the whole run; readers note it before a stretch and take the difference
    // afterwards.
    std::atomic<int> xruns{0};
    // Cycles whose graph the ears finished after the next one was due, and
    // the longest time from a cycle's start to the ears' end.
    std::atomic<int> lateCycles{0};
    // Unlike the counters, this and peak are maxima, so PlayAndIdle sets them back to zero before
    // each turn.
    std::atomic<std::uint64_t> longestUs{0};
};

void Queue(Probe& probe, const std::vector<std::uint8_t>& message) {
    const auto length = static_cast<std::uint32_t>(message.size());
    // Waits until prefix and message fit together, since a partly written message would put the
    // reader out of step. A three-byte note needs 7 bytes. The ring allows one writer and one
    // reader: call this from the main thread alone, and with messages smaller than the ring.
    while (jack_ringbuffer_write_space(probe.queue) < sizeof length + length) {
        std::this_thread::sleep_for(1ms);
    }
    jack_ringbuffer_write(probe.queue, reinterpret_cast<const char*>(&length), sizeof length);
    jack_ringbuffer_write(probe.queue, reinterpret_cast<const char*>(message.data()), length);
}

void DataSet(Probe& probe, SynthAddress address, const std::uint8_t* data, int length) {
    // Room for the data and what EncodeMessage puts around it.
    std::vector<std::uint8_t> message(static_cast<std::size_t>(length) +
                                      SysExMessage::kDataOverhead);
    EncodeMessage(kDeviceId, message.data(), data, length, SysExMessage::kDT1, address);
    Queue(probe, message);
}

int KeysProcess(jack_nframes_t frames, void* arg) {
    auto& probe = *static_cast<Probe*>(arg);
    void* out = jack_port_get_buffer(probe.midiOut, frames);
    // JACK requires this in each cycle before events are written; otherwise the events of an
    // earlier cycle could remain in the buffer.
    jack_midi_clear_buffer(out);
    std::uint32_t length = 0;
    // Peeks at the length without consuming it, and goes on only when the whole message has
    // arrived. Queue writes the prefix and the body separately, so this thread can see a prefix
    // whose body is still to come.
    while (jack_ringbuffer_peek(probe.queue, reinterpret_cast<char*>(&length), sizeof length) ==
               sizeof length &&
           jack_ringbuffer_read_space(probe.queue) >= sizeof length + length) {
        jack_midi_data_t* event = jack_midi_event_reserve(out, 0, length);
        if (event == nullptr) {
            break; // the rest next period
        }
        // The message leaves the ring only now that its place in the port buffer is secured; after
        // a failed reserve both prefix and body are still there for the next period.
        jack_ringbuffer_read_advance(probe.queue, sizeof length);
        jack_ringbuffer_read(probe.queue, reinterpret_cast<char*>(event), length);
    }
    // Comes after the queue because JACK wants events in order of time: the queued ones are all at
    // frame 0, the timed note at 0 or later.
    const std::int64_t offset = probe.timedOffset.load();
    if (offset >= 0 && !probe.timedSent.load()) {
        const std::uint8_t on[] = {0x90, 60, 127};
        // Keeps the note inside the period: offset 300 in a period of 256 frames is played at 255.
        const auto at = static_cast<jack_nframes_t>(std::min<std::int64_t>(offset, frames - 1));
        if (jack_midi_event_write(out, at, on, sizeof on) == 0) {
            // The frame time of this cycle's start plus the offset in it. If the write fails,
            // timedSent stays false and the note is tried again in the next period.
            probe.timedFrame.store(jack_last_frame_time(probe.keys) + at);
            probe.timedSent.store(true);
        }
    }
    return 0;
}

int EarsProcess(jack_nframes_t frames, void* arg) {
    auto& probe = *static_cast<Probe*>(arg);
    bool silent = true;
    float peak = probe.peak.load(std::memory_order_relaxed);
    for (jack_port_t* port : probe.audioIn) {
        const auto* in = static_cast<const float*>(jack_port_get_buffer(port, frames));
        for (jack_nframes_t i = 0; i < frames; ++i) {
            const float level = std::abs(in[i]);
            peak = std::max(peak, level);
            if (level <= kSilence) {
                continue;
            }
            silent = false;
            // Ignores sound while no note is being timed, and keeps the first frame found once
            // heard is set.
            if (probe.listening.load() && !probe.heard.load()) {
                probe.heardFrame.store(jack_last_frame_time(probe.ears) + i);
                probe.heard.store(true);
            }
        }
    }
    probe.peak.store(peak, std::memory_order_relaxed);
    // One sample that is not zero, on either channel, starts the count again.
    probe.silentPeriods.store(silent ? probe.silentPeriods.load() + 1 : 0);

    jack_nframes_t cycleFrame = 0;
    jack_time_t cycleStart = 0;
    jack_time_t nextStart = 0;
    float periodUs = 0.0f;
    if (jack_get_cycle_times(probe.ears, &cycleFrame, &cycleStart, &nextStart, &periodUs) == 0) {
        const jack_time_t now = jack_get_time();
        // The ears run after the instrument in the graph, so if they end after the next cycle was
        // due, the work before them was late too.
        if (now > nextStart) {
            probe.lateCycles.fetch_add(1);
        }
        // The times are unsigned, so the comparison comes before the subtraction, which would
        // otherwise wrap to a huge value.
        if (now > cycleStart && now - cycleStart > probe.longestUs.load()) {
            probe.longestUs.store(now - cycleStart);
        }
    }
    return 0;
}

// Registered for the ears alone, so that one xrun is not counted once per client.
int CountXrun(void* arg) {
    static_cast<Probe*>(arg)->xruns.fetch_add(1);
    return 0;
}

// Ends the program with status 2 if no server is running, rather than starting one. The server may
// give the client another name if this one is taken, which is why main asks jack_port_name for the
// full port names.
jack_client_t* Open(const std::string& name) {
    jack_status_t status{};
    jack_client_t* client = jack_client_open(name.c_str(), JackNoStartServer, &status);
    if (client == nullptr) {
        std::fprintf(stderr, "sound_jack_probe: no JACK server for %s\n", name.c_str());
        std::exit(2);
    }
    return client;
}

void Connect(jack_client_t* client, const std::string& from, const std::string& to) {
    if (jack_connect(client, from.c_str(), to.c_str()) != 0) {
        std::fprintf(stderr, "sound_jack_probe: cannot connect %s to %s\n", from.c_str(),
                     to.c_str());
        std::exit(2);
    }
}

// The pattern is a regular expression matched against full port names, and the first audio output
// that fits is taken. The name is copied before the list is freed, as it points into that list.
std::string FindPort(jack_client_t* client, const char* pattern) {
    const char** ports = jack_get_ports(client, pattern, JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput);
    if (ports == nullptr) {
        std::fprintf(stderr, "sound_jack_probe: no port like %s\n", pattern);
        std::exit(2);
    }
    std::string name = ports[0];
    jack_free(static_cast<void*>(ports));
    return name;
}

// Polls every 200 microseconds. The flag is looked at before the clock, so a flag set just at the
// limit still counts.
bool WaitFor(const std::atomic<bool>& flag, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!flag.load()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(200us);
    }
    return true;
}

void WaitForSilence(Probe& probe) {
    // Starts the count afresh, so silence from before this call does not count. There is no time
    // limit: an instrument that goes on sounding keeps the probe here.
    probe.silentPeriods.store(0);
    while (probe.silentPeriods.load() < kPeriodsOfSilence) {
        std::this_thread::sleep_for(1ms);
    }
}

// Part 1 gets every partial and the busy tone; the reverb is off while the
// notes are timed, so each one ends in true silence.
void SetUp(Probe& probe) {
    const std::uint8_t reserve = 32;
    DataSet(probe, OffsetAddress(kSystemAreaStart, kSystemPartialReserve), &reserve, 1);
    const std::uint8_t reverbOff = 8;
    DataSet(probe, OffsetAddress(kSystemAreaStart, kSystemReverbMode), &reverbOff, 1);
    const ToneRecord tone = BusyTone();
    constexpr int kHalf = 128;
    // The tone goes out as two messages: the first 128 bytes, then the rest at an address moved on
    // by as much.
    DataSet(probe, ToneTempAddress(0, 0), tone.data(), kHalf);
    DataSet(probe, OffsetAddress(ToneTempAddress(0, 0), kHalf), tone.data() + kHalf,
            kToneRecordSize - kHalf);
    // Queue returns before the instrument has the data, and messages that do not fit in one period
    // wait for the next; the pause lets them arrive before the first note.
    std::this_thread::sleep_for(300ms);
}

// Latencies are in frames and in playing order until main sorts them. A lost note adds no latency,
// so latencies and lost together make up the notes played.
struct Timing {
    std::vector<int> latencies;
    int lost = 0;
    int lostBesideAnXrun = 0;
};

// A note not heard within a second counts as lost, and as lost beside an
// xrun when the server reported one meanwhile.
Timing TimeNotes(Probe& probe, int notes, jack_nframes_t period) {
    // A fixed seed gives the same series of offsets on each run with the same period.
    std::mt19937 random(1);
    Timing timing;
    std::vector<int>& latencies = timing.latencies;
    for (int n = 0; n < notes; ++n) {
        WaitForSilence(probe);
        probe.heard.store(false);
        probe.timedSent.store(false);
        probe.listening.store(true);
        // Arms the note, so it must come last: KeysProcess may send it at once, and flags cleared
        // after that would erase its result. Offsets from 0 to period - 1 spread the notes over
        // the period, so a latency that depends on the position shows up.
        probe.timedOffset.store(static_cast<std::int64_t>(random() % period));
        const int xruns = probe.xruns.load();
        const bool heard = WaitFor(probe.timedSent, 1000ms) && WaitFor(probe.heard, 1000ms);
        // Disarms the note before the next round clears timedSent; a leftover offset would then
        // play a note too early.
        probe.timedOffset.store(-1);
        probe.listening.store(false);
        if (heard) {
            latencies.push_back(
                static_cast<int>(probe.heardFrame.load() - probe.timedFrame.load()));
        } else {
            ++timing.lost;
            timing.lostBesideAnXrun += probe.xruns.load() > xruns ? 1 : 0;
        }
        std::this_thread::sleep_for(20ms);
        // Sent for a lost note as well, since it may have been struck without being heard in time.
        // Key 60 is the one KeysProcess plays.
        Queue(probe, {0x80, 60, 0});
        Queue(probe, {0xB0, 120, 0}); // all sound off: the release is not timed
    }
    return timing;
}

// Eight held notes of four partials; every 125 ms the oldest is let go and a
// new one struck, so the instrument keeps stealing released partials.
void PlayBusy(Probe& probe, std::chrono::steady_clock::duration length) {
    constexpr int kHeld = 8;
    std::array<int, kHeld> keys{};
    int next = 0;
    const auto end = std::chrono::steady_clock::now() + length;
    for (int i = 0; std::chrono::steady_clock::now() < end; ++i) {
        const int slot = i % kHeld;
        // The first eight rounds only strike, filling the slots in one second. From i = 8 on, the
        // slot about to be reused holds the oldest note, which is released first.
        if (i >= kHeld) {
            Queue(probe, {0x80, static_cast<std::uint8_t>(keys[slot]), 0});
        }
        keys[slot] = 48 + next;
        // 5 and 36 share no factor, so all 36 keys from 48 to 83 are struck before one repeats:
        // 48, 53 and so on to 83, then 52. The eight held keys are therefore always different.
        next = (next + 5) % 36;
        Queue(probe, {0x90, static_cast<std::uint8_t>(keys[slot]), 100});
        std::this_thread::sleep_for(125ms);
    }
    Queue(probe, {0xB0, 123, 0}); // all notes off
}

// Sums up all turns of one kind: xruns, late cycles and quiet turns are added, while the longest
// cycle, the peak and the load keep their highest value.
struct Tally {
    int xruns = 0;
    int lateCycles = 0;
    std::uint64_t longestUs = 0;
    float peak = 0.0f;
    float load = 0.0f;
    int quietTurns = 0; // turns whose loudest sample stayed below 0.01
};

// Busy and idle segments in turn, so that both meet the same machine.
void PlayAndIdle(Probe& probe, double seconds, Tally& busy, Tally& idle) {
    const std::uint8_t reverbRoom = 1;
    DataSet(probe, OffsetAddress(kSystemAreaStart, kSystemReverbMode), &reverbRoom, 1);
    // Counts started segments: 45 seconds give two rounds, each with 30 seconds busy and 30
    // seconds idle.
    for (double done = 0.0; done < seconds; done += static_cast<double>(kSegment.count())) {
        for (Tally* tally : {&busy, &idle}) {
            const int xruns = probe.xruns.load();
            const int late = probe.lateCycles.load();
            probe.longestUs.store(0);
            probe.peak.store(0.0f);
            std::atomic<bool> playing{true};
            // Samples the server's load once a second while the main thread plays or sleeps. It
            // writes tally->load and nothing else in the tally, and playing and tally must stay
            // alive until it is joined.
            std::thread loadWatch([&] {
                while (playing.load()) {
                    std::this_thread::sleep_for(1s);
                    tally->load = std::max(tally->load, jack_cpu_load(probe.ears));
                }
            });
            if (tally == &busy) {
                PlayBusy(probe, kSegment);
            } else {
                std::this_thread::sleep_for(kSegment);
            }
            playing.store(false);
            // Can take up to a second, as the thread may be asleep. The figures are read after it,
            // so they include that time.
            loadWatch.join();
            tally->xruns += probe.xruns.load() - xruns;
            tally->lateCycles += probe.lateCycles.load() - late;
            tally->longestUs = std::max(tally->longestUs, probe.longestUs.load());
            tally->peak = std::max(tally->peak, probe.peak.load());
            // A quiet busy turn shows that the load was not really sounding; for the idle turns
            // quiet is the expected result.
            tally->quietTurns += probe.peak.load() < 0.01f ? 1 : 0;
        }
    }
}

void Report(const char* what, const Tally& tally, double seconds) {
    std::printf("%s %.0f s: %d xruns reported by the server, %d cycles finished late, "
                "longest cycle %.0f us, highest DSP load %.1f %%, peak %.3f, %d quiet turns\n",
                what, seconds, tally.xruns, tally.lateCycles, static_cast<double>(tally.longestUs),
                tally.load, tally.peak, tally.quietTurns);
}

} // namespace

// Returns 2 when the arguments or the connection to JACK fail, and 0 once the measurements are
// printed, whatever they show.
int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: sound_jack_probe INSTRUMENT_PORT NOTES SECONDS\n");
        return 2;
    }
    const std::string instrument = argv[1];
    const int notes = std::atoi(argv[2]);
    const double seconds = std::atof(argv[3]);

    Probe probe;
    probe.queue = jack_ringbuffer_create(1 << 16);
    probe.keys = Open("probe-keys");
    probe.ears = Open("probe-ears");
    probe.midiOut =
        jack_port_register(probe.keys, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    probe.audioIn[0] =
        jack_port_register(probe.ears, "in_left", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    probe.audioIn[1] =
        jack_port_register(probe.ears, "in_right", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    // The callbacks must be set before jack_activate, which starts calling them, and the ports and
    // the queue they use must exist by then.
    jack_set_process_callback(probe.keys, &KeysProcess, &probe);
    jack_set_process_callback(probe.ears, &EarsProcess, &probe);
    jack_set_xrun_callback(probe.ears, &CountXrun, &probe);
    if (jack_activate(probe.keys) != 0 || jack_activate(probe.ears) != 0) {
        std::fprintf(stderr, "sound_jack_probe: cannot activate\n");
        return 2;
    }
    // Connections come after activation, because JACK connects ports of active clients only.
    Connect(probe.keys, jack_port_name(probe.midiOut), instrument);
    Connect(probe.ears, FindPort(probe.ears, ":out_left$"), jack_port_name(probe.audioIn[0]));
    Connect(probe.ears, FindPort(probe.ears, ":out_right$"), jack_port_name(probe.audioIn[1]));

    const jack_nframes_t period = jack_get_buffer_size(probe.ears);
    std::printf("period %u frames at %u Hz\n", period, jack_get_sample_rate(probe.ears));
    SetUp(probe);

    Timing timing = TimeNotes(probe, notes, period);
    std::vector<int>& latencies = timing.latencies;
    std::sort(latencies.begin(), latencies.end());
    std::printf("notes lost: %d, %d of them beside an xrun\n", timing.lost,
                timing.lostBesideAnXrun);
    if (!latencies.empty()) {
        const auto at = [&](double q) {
            // Takes the element at the rank, rounded down, without interpolating: with 200 notes,
            // 0.99 * 199 is 197.01, so p99 is the element at index 197.
            return latencies[static_cast<std::size_t>(q *
                                                      static_cast<double>(latencies.size() - 1))];
        };
        const auto late = std::count_if(latencies.begin(), latencies.end(),
                                        [&](int f) { return f > static_cast<int>(period); });
        std::printf("latency frames over %zu notes: min %d median %d p99 %d max %d; "
                    "%td beyond one period\n",
                    latencies.size(), latencies.front(), at(0.5), at(0.99), latencies.back(), late);
        std::printf("histogram (frames: notes):");
        const int bin = static_cast<int>(period) / 4;
        // Rounds the smallest latency down to a multiple of the bin, below zero as well, where %
        // gives a negative rest. With bins of 64, 70 starts at 64 and -10 at -64.
        const int first = latencies.front() - ((latencies.front() % bin) + bin) % bin;
        for (int from = first; from <= latencies.back(); from += bin) {
            const auto count = std::count_if(latencies.begin(), latencies.end(),
                                             [&](int f) { return f >= from && f < from + bin; });
            if (count > 0) {
                std::printf(" %d..%d: %td", from, from + bin - 1, count);
            }
        }
        std::printf("\n");
    }
    std::printf("while timing notes: %d xruns reported by the server, %d cycles finished late\n",
                probe.xruns.load(), probe.lateCycles.load());
    Tally busy;
    Tally idle;
    PlayAndIdle(probe, seconds, busy, idle);
    // The time really spent on each kind, in whole segments: 45 requested seconds are reported as
    // 60.
    const double each = std::ceil(seconds / static_cast<double>(kSegment.count())) *
                        static_cast<double>(kSegment.count());
    Report("32 partials playing", busy, each);
    Report("silent, beside it", idle, each);

    // Closing the clients ends their callbacks, so the ring can be freed only after this.
    jack_client_close(probe.keys);
    jack_client_close(probe.ears);
    jack_ringbuffer_free(probe.queue);
    return 0;
}
