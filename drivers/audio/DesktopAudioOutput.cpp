/*
 * Plays a SoundFeed through RtAudio, on PulseAudio if it opens and on ALSA otherwise. Open builds
 * the output, obtains the feed for the preferred rate, opens the stream and starts it; from then
 * on RtAudio calls Process, which renders straight into its buffer. Only a pointer to the feed is
 * held, so the feed must outlive the output. One flag shared by the whole program carries stream
 * errors to Running and Status.
 */
#include "drivers/audio/DesktopAudioOutput.h"

#include <RtAudio.h>

#include "core/sound/SoundFeed.h"

namespace varnock {

namespace {

constexpr unsigned int kBufferFrames = 256;

// RtAudio tells stream errors without saying which stream; there is one.
std::atomic<bool> streamFailed{false};

void StreamError(RtAudioError::Type type, const std::string&) {
    // Warnings leave the stream running; any other error makes Running false until Open clears the
    // flag.
    if (type != RtAudioError::WARNING && type != RtAudioError::DEBUG_WARNING) {
        streamFailed.store(true);
    }
}

} // namespace

std::unique_ptr<DesktopAudioOutput> DesktopAudioOutput::Open(const MakeFeed& makeFeed,
                                                             std::string& reason) {
    reason = "no desktop sound server or sound card";
    for (const RtAudio::Api api : {RtAudio::LINUX_PULSE, RtAudio::LINUX_ALSA}) {
        auto output = std::unique_ptr<DesktopAudioOutput>(new DesktopAudioOutput());
        try {
            output->audio_ = std::make_unique<RtAudio>(api);
            output->audio_->showWarnings(false);
            if (output->audio_->getDeviceCount() == 0) {
                continue;
            }
            RtAudio::StreamParameters parameters;
            parameters.deviceId = output->audio_->getDefaultOutputDevice();
            parameters.nChannels = 2;
            RtAudio::StreamOptions options;
            options.flags = RTAUDIO_NONINTERLEAVED;
            options.streamName = "Varnock";
            // openStream may write back another buffer size, so Process goes by the frame count it
            // is given.
            unsigned int frames = kBufferFrames;
            // The feed is made for the rate asked for; a device that cannot
            // give it fails to open and the next API is tried.
            output->feed_ = &makeFeed(kPreferredRate);
            streamFailed.store(false);
            // The callback keeps the raw pointer, which stays valid because returning the
            // unique_ptr does not move the object.
            output->audio_->openStream(&parameters, nullptr, RTAUDIO_FLOAT32, kPreferredRate,
                                       &frames, &Process, output.get(), &options, &StreamError);
            output->rate_ = output->audio_->getStreamSampleRate();
            // Leaving here destroys output, whose destructor closes the stream just opened.
            if (output->rate_ != static_cast<unsigned int>(kPreferredRate)) {
                continue;
            }
            output->audio_->startStream();
            output->api_ = RtAudio::getApiDisplayName(api);
            return output;
        } catch (const RtAudioError& error) {
            reason = error.getMessage();
        }
    }
    return nullptr;
}

DesktopAudioOutput::~DesktopAudioOutput() {
    try {
        if (audio_ && audio_->isStreamOpen()) {
            audio_->closeStream();
        }
    } catch (const RtAudioError&) {
        // Closing a stream whose server went away: nothing left to release.
    }
}

int DesktopAudioOutput::Process(void* out, void*, unsigned int frames, double, unsigned int,
                                void* self) {
    auto* output = static_cast<DesktopAudioOutput*>(self);
    auto* samples = static_cast<float*>(out);
    // Non-interleaved buffers hold one channel after the other: with 256 frames, samples 0 to 255
    // are the first and 256 to 511 the second.
    output->feed_->Render(samples, samples + frames, static_cast<int>(frames));
    return 0;
}

bool DesktopAudioOutput::Running() const {
    return !streamFailed.load();
}

std::string DesktopAudioOutput::Status() const {
    if (!Running()) {
        return "silent: the desktop's sound output has gone away";
    }
    return api_ + " at " + std::to_string(rate_) + " Hz";
}

} // namespace varnock
