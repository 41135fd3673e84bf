// The MIDI Monitor window while a sender thread feeds its ring 1000
// messages a second (note pairs, one-parameter data sets and now and then a
// whole tone), offscreen but shown, so rows are painted as they come.
// Counters: the share of the UI thread's time spent working, the messages
// lost, and the rows kept. The second case starts with the rows at their cap,
// so every drain also drops the oldest.
#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "core/instrument/VirtualMidiSystem.h"
#include "core/midi/Clock.h"
#include "core/midi/MidiLink.h"
#include "core/midi/Prompter.h"
#include "core/midi/SysExMessage.h"
#include "core/monitor/MessageRing.h"
#include "core/monitor/MonitorMidiSystem.h"
#include "core/synth/MemoryMap.h"
#include "core/synth/SynthMemory.h"
#include "gui/tools/MonitorWindow.h"

using namespace varnock;

namespace {

// Answers Ok to a prompt at once, so no dialog can hold up the timed loop.
class SilentPrompter : public Prompter {
  public:
    PromptButton Show(const Prompt&) override { return PromptButton::Ok; }
};

std::vector<std::uint8_t> Encoded(SynthAddress address, const std::vector<std::uint8_t>& data) {
    // The buffer starts at the size of the output buffer and is then cut to the length
    // EncodeMessage returns, so the ring gets just the message.
    std::vector<std::uint8_t> out(kOutputBufferSize);
    out.resize(static_cast<std::size_t>(EncodeMessage(kDefaultDeviceId, out.data(), data.data(),
                                                      static_cast<int>(data.size()),
                                                      SysExMessage::kDT1, address)));
    return out;
}

// Ten messages, one per millisecond, over and over.
std::vector<std::vector<std::uint8_t>> Traffic() {
    std::vector<std::vector<std::uint8_t>> messages{{0x90, 60, 100}, {0x80, 60, 0}};
    // n runs from 0 to 6, so the first argument does not wrap while the second goes 0, 1, 2, 3, 0,
    // 1, 2. With the two notes before and the tone after, that makes ten messages, and traffic[2]
    // is the first data set.
    for (int n = 0; n < 7; ++n) {
        messages.push_back(Encoded(PartialAddress(n % 8, n % 4, 50), {45}));
    }
    messages.push_back(
        Encoded(ToneMemoryAddress(4), std::vector<std::uint8_t>(kToneRecordSize, 'A')));
    return messages;
}

// This clock counts the processor time of the calling thread alone, so the sender's work stays out
// of the UI thread's figure.
double ThreadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Pushes at most one ring's capacity between drains, on the calling thread and before the sender
// exists. The loop ends only once Drain has turned enough messages into kept rows.
void FillToCap(MonitorWindow& window, MessageRing& ring, const std::vector<std::uint8_t>& message) {
    while (window.Model().Kept() < MonitorModel::kDefaultCap) {
        for (std::size_t n = 0; n < ring.Capacity(); ++n) {
            ring.Push(MessageDirection::In, 0, message);
        }
        window.Drain();
    }
}

void WindowAt1000PerSecond(benchmark::State& state, bool startFull) {
    using namespace std::chrono;
    const auto length = seconds(state.range(0));
    const auto traffic = Traffic();
    SteadyClock clock;
    VirtualMidiSystem instrument(VirtualMidiOptions{}, clock);
    MessageRing ring;
    MonitorMidiSystem monitor(instrument, clock, ring);
    SynthMemory memory;
    SilentPrompter prompter;
    std::uint64_t sent = 0;
    double busy = 0;
    double wall = 0;
    std::size_t kept = 0;
    std::uint64_t dropped = 0;
    for (auto _ : state) {
        MonitorWindow window(monitor, memory, prompter);
        window.show();
        if (startFull) {
            FillToCap(window, ring, traffic[2]);
        }
        // From a full start rows_kept reports the whole count; a difference would come out near
        // zero once old rows make way for new ones.
        const std::size_t keptBefore = startFull ? 0 : window.Model().Kept();
        std::atomic<bool> running{true};
        // The sender alone writes sent until join, so a plain integer is enough. Each wake-up is
        // set from the previous target, not from the present time, so one late wake-up does not
        // lower the rate.
        std::thread sender([&] {
            auto next = steady_clock::now();
            for (std::size_t n = 0; running.load(std::memory_order_relaxed); ++n) {
                ring.Push(MessageDirection::In, clock.Milliseconds(), traffic[n % traffic.size()]);
                ++sent;
                next += milliseconds(1);
                std::this_thread::sleep_until(next);
            }
        });
        const auto start = steady_clock::now();
        const double cpuBefore = ThreadCpuSeconds();
        QEventLoop loop;
        QTimer::singleShot(duration_cast<milliseconds>(length), &loop, &QEventLoop::quit);
        loop.exec();
        // The processor time is read before the join and the last Drain, so clearing up is not
        // charged to the window.
        busy += ThreadCpuSeconds() - cpuBefore;
        wall += duration<double>(steady_clock::now() - start).count();
        running = false;
        // Joining first means the last push is in the ring before the final Drain, and sent no
        // longer changes.
        sender.join();
        window.Drain();
        kept = window.Model().Kept() - keptBefore;
        dropped += window.Dropped();
    }
    state.counters["sent"] = static_cast<double>(sent);
    state.counters["dropped"] = static_cast<double>(dropped);
    state.counters["rows_kept"] = static_cast<double>(kept);
    // Half a second of work in a run of 10 seconds gives 5.
    state.counters["ui_busy_pct"] = 100.0 * busy / wall;
}

void BM_MonitorWindowAt1000PerSecond(benchmark::State& state) {
    WindowAt1000PerSecond(state, false);
}
// The argument is the run's length in seconds, about 10,000 messages for 10. One iteration is
// already a whole run, so the count is fixed at one.
BENCHMARK(BM_MonitorWindowAt1000PerSecond)
    ->Arg(10)
    ->Arg(60)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

void BM_MonitorWindowAt1000PerSecondAtTheCap(benchmark::State& state) {
    WindowAt1000PerSecond(state, true);
}
BENCHMARK(BM_MonitorWindowAt1000PerSecondAtTheCap)
    ->Arg(10)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

} // namespace
