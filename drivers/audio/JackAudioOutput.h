#pragma once

#include <atomic>
#include <memory>
#include <string>

#include <jack/jack.h>

#include "drivers/audio/AudioOutput.h"

namespace varnock {

// The instrument's sound as a JACK client of our own with the output ports
// "out_left" and "out_right", connected to the system's first two playback
// ports unless told not to. It never starts a server. The process callback
// renders straight into the ports' buffers.
class JackAudioOutput : public AudioOutput {
  public:
    static constexpr const char* kLeftPort = "out_left";
    static constexpr const char* kRightPort = "out_right";

    // Null, with reason set, when no server runs or it refuses. makeFeed is
    // called with the server's sample rate before the client activates.
    template <typename MakeFeed>
    static std::unique_ptr<JackAudioOutput> Open(const std::string& clientName, bool connect,
                                                 MakeFeed makeFeed, std::string& reason) {
        auto output = std::unique_ptr<JackAudioOutput>(new JackAudioOutput());
        if (!output->Register(clientName, reason)) {
            return nullptr;
        }
        output->feed_ = &makeFeed(output->SampleRate());
        if (!output->Activate(connect, reason)) {
            return nullptr;
        }
        return output;
    }

    ~JackAudioOutput() override;
    JackAudioOutput(const JackAudioOutput&) = delete;
    JackAudioOutput& operator=(const JackAudioOutput&) = delete;

    std::string Status() const override;
    bool Running() const override { return !shutDown_.load(); }
    double SampleRate() const;
    // "client:out_left" and "client:out_right".
    std::string LeftName() const;
    std::string RightName() const;

  private:
    JackAudioOutput() = default;
    bool Register(const std::string& clientName, std::string& reason);
    bool Activate(bool connect, std::string& reason);
    static int Process(jack_nframes_t frames, void* self);
    static void ShutDown(void* self);

    jack_client_t* client_ = nullptr;
    jack_port_t* left_ = nullptr;
    jack_port_t* right_ = nullptr;
    SoundFeed* feed_ = nullptr;
    std::atomic<bool> shutDown_{false};
    std::string connected_;
};

} // namespace varnock
