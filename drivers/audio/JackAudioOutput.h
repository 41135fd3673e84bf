#pragma once

#include <memory>
#include <string>

#include "drivers/audio/AudioOutput.h"
#include "drivers/jack/JackClient.h"

namespace varnock {

// The instrument's sound on the output ports "out_left" and "out_right" of
// the process's JACK client, connected to the system's first two playback
// ports unless told not to. It never starts a server. The process thread
// renders straight into the ports' buffers.
class JackAudioOutput : public AudioOutput, private JackProcessor {
  public:
    static constexpr const char* kLeftPort = "out_left";
    static constexpr const char* kRightPort = "out_right";

    // Null, with reason set, when no server runs or it refuses. makeFeed is
    // called with the server's sample rate before the sound starts.
    template <typename MakeFeed>
    static std::unique_ptr<JackAudioOutput> Open(const std::string& clientName, bool connect,
                                                 MakeFeed makeFeed, std::string& reason) {
        auto output = std::unique_ptr<JackAudioOutput>(new JackAudioOutput());
        if (!output->Register(clientName, reason)) {
            return nullptr;
        }
        output->feed_ = &makeFeed(output->SampleRate());
        output->Start(connect);
        return output;
    }

    ~JackAudioOutput() override;
    JackAudioOutput(const JackAudioOutput&) = delete;
    JackAudioOutput& operator=(const JackAudioOutput&) = delete;

    std::string Status() const override;
    bool Running() const override { return !client_->Gone(); }
    double SampleRate() const { return client_->SampleRate(); }
    // "client:out_left" and "client:out_right".
    std::string LeftName() const;
    std::string RightName() const;

  private:
    JackAudioOutput() = default;
    bool Register(const std::string& clientName, std::string& reason);
    void Start(bool connect);
    void Process(jack_nframes_t frames) override;

    std::shared_ptr<JackClient> client_;
    jack_port_t* left_ = nullptr;
    jack_port_t* right_ = nullptr;
    SoundFeed* feed_ = nullptr;
    std::string connected_;
};

} // namespace varnock
