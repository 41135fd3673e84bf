#include "drivers/rawmidi/RawMidiDevice.h"

#include <alsa/asoundlib.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdarg>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <vector>

namespace varnock {

namespace {

constexpr std::string_view kNodePrefix = "/dev/snd/midiC";
constexpr int kFullWaitMs = 100; // between tries to write into a full output buffer

void SilentAlsa(const char*, int, const char*, int, const char*, ...) {}

// Digits from text's start; false when there are none or they overflow.
bool TakeNumber(std::string_view& text, unsigned& number) {
    const auto [end, result] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (result != std::errc() || end == text.data()) {
        return false;
    }
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return true;
}

} // namespace

std::string RawMidiAlsaName(const std::string& device) {
    std::string_view rest = device;
    if (!rest.starts_with(kNodePrefix)) {
        return device;
    }
    rest.remove_prefix(kNodePrefix.size());
    unsigned card = 0;
    unsigned number = 0;
    if (!TakeNumber(rest, card) || !rest.starts_with('D')) {
        return device;
    }
    rest.remove_prefix(1);
    if (!TakeNumber(rest, number) || !rest.empty()) {
        return device;
    }
    return "hw:" + std::to_string(card) + "," + std::to_string(number) + ",0";
}

struct RawMidiDevice::Handles {
    ~Handles() {
        if (in != nullptr) {
            snd_rawmidi_close(in);
        }
        if (out != nullptr) {
            snd_rawmidi_close(out);
        }
    }
    snd_rawmidi_t* in = nullptr;
    snd_rawmidi_t* out = nullptr;
};

std::unique_ptr<RawMidiDevice> RawMidiDevice::Open(const std::string& device, Receiver receiver,
                                                   std::string& error) {
    // The caller tells the reason in its own words; ALSA's would come first.
    snd_lib_error_set_handler(&SilentAlsa);
    auto handles = std::make_unique<Handles>();
    // Non-blocking: a subdevice in use would otherwise wait until it is free.
    const int code = snd_rawmidi_open(&handles->in, &handles->out, RawMidiAlsaName(device).c_str(),
                                      SND_RAWMIDI_NONBLOCK);
    if (code < 0) {
        handles->in = nullptr;
        handles->out = nullptr;
        error = snd_strerror(code);
        return nullptr;
    }
    int wake[2];
    if (pipe2(wake, O_CLOEXEC) != 0) {
        error = std::strerror(errno);
        return nullptr;
    }
    return std::unique_ptr<RawMidiDevice>(
        new RawMidiDevice(std::move(handles), std::move(receiver), wake));
}

RawMidiDevice::RawMidiDevice(std::unique_ptr<Handles> handles, Receiver receiver,
                             const int (&wake)[2])
    : handles_(std::move(handles)), receiver_(std::move(receiver)), wake_{wake[0], wake[1]} {
    reader_ = std::thread([this] { Read(); });
}

RawMidiDevice::~RawMidiDevice() {
    // The read end stays open until the reader is joined, so this one byte
    // always fits, whether or not the reader has ended by itself.
    const char stop = 0;
    [[maybe_unused]] const ssize_t written = write(wake_[1], &stop, 1);
    reader_.join();
    close(wake_[0]);
    close(wake_[1]);
}

void RawMidiDevice::Read() {
    const int count = snd_rawmidi_poll_descriptors_count(handles_->in);
    std::vector<pollfd> fds(static_cast<std::size_t>(count) + 1);
    fds[0] = {wake_[0], POLLIN, 0};
    snd_rawmidi_poll_descriptors(handles_->in, fds.data() + 1, static_cast<unsigned>(count));
    std::array<std::uint8_t, 256> buffer{};
    for (;;) {
        if (poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        if (fds[0].revents != 0) {
            return;
        }
        unsigned short events = 0;
        snd_rawmidi_poll_descriptors_revents(handles_->in, fds.data() + 1,
                                             static_cast<unsigned>(count), &events);
        if ((events & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
            return; // the device has gone
        }
        for (;;) {
            const ssize_t read = snd_rawmidi_read(handles_->in, buffer.data(), buffer.size());
            if (read <= 0) {
                break;
            }
            receiver_(buffer.data(), static_cast<std::size_t>(read));
        }
    }
}

std::string RawMidiDevice::Send(std::span<const std::uint8_t> bytes) {
    // Both directions share the descriptor, which stays non-blocking for the
    // reader's sake: a full output buffer is waited out here.
    const int count = snd_rawmidi_poll_descriptors_count(handles_->out);
    std::vector<pollfd> fds(static_cast<std::size_t>(count));
    snd_rawmidi_poll_descriptors(handles_->out, fds.data(), static_cast<unsigned>(count));
    while (!bytes.empty()) {
        const ssize_t written = snd_rawmidi_write(handles_->out, bytes.data(), bytes.size());
        if (written == -EAGAIN) {
            poll(fds.data(), fds.size(), kFullWaitMs);
            continue;
        }
        if (written < 0) {
            return snd_strerror(static_cast<int>(written));
        }
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return {};
}

} // namespace varnock
