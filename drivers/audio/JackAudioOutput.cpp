/*
 * Plays the sound feed through two ports of the process's shared JACK client. Register takes the
 * client and the ports, the feed is then made for the server's rate, and only after that does
 * Start hand this object to the process thread, because Process uses the ports and the feed
 * without checking them. The destructor withdraws the processor before it lets go of the ports.
 */
#include "drivers/audio/JackAudioOutput.h"

#include "core/sound/SoundFeed.h"

namespace varnock {

JackAudioOutput::~JackAudioOutput() {
    if (client_) {
        // Ports left connected would play their last buffer over and over.
        client_->SetProcessor(nullptr);
        // A port is still null here when Register failed; DisconnectPort passes over it.
        client_->DisconnectPort(left_);
        client_->DisconnectPort(right_);
    }
}

bool JackAudioOutput::Register(const std::string& clientName, std::string& reason) {
    int code = 0;
    client_ = JackClient::Shared(clientName, code);
    if (!client_) {
        reason = "no JACK server is running";
        return false;
    }
    left_ = client_->AudioOutputPort(kLeftPort);
    right_ = client_->AudioOutputPort(kRightPort);
    if (left_ == nullptr || right_ == nullptr) {
        reason = "JACK refused the output ports";
        return false;
    }
    return true;
}

void JackAudioOutput::Start(bool connect) {
    client_->SetProcessor(this);
    if (!connect) {
        return;
    }
    const std::vector<std::string> playback = client_->PlaybackPorts();
    const std::string ours[] = {LeftName(), RightName()};
    std::string failure;
    // Pairs by index: left goes to the first playback port, right to the second, and with a single
    // playback port only the left is connected. A refused connection is skipped, so Status names
    // just those that were made.
    for (std::size_t i = 0; i < 2 && i < playback.size(); ++i) {
        if (client_->Connect(ours[i], playback[i], failure) == 0) {
            connected_ += (connected_.empty() ? "" : ", ") + playback[i];
        }
    }
}

void JackAudioOutput::Process(jack_nframes_t frames) {
    auto* left = static_cast<float*>(jack_port_get_buffer(left_, frames));
    auto* right = static_cast<float*>(jack_port_get_buffer(right_, frames));
    feed_->Render(left, right, static_cast<int>(frames));
}

std::string JackAudioOutput::LeftName() const {
    return client_->Name() + ":" + kLeftPort;
}

std::string JackAudioOutput::RightName() const {
    return client_->Name() + ":" + kRightPort;
}

std::string JackAudioOutput::Status() const {
    if (client_->Gone()) {
        return "silent: the JACK server has gone away";
    }
    return "JACK " + client_->Name() + " at " + std::to_string(static_cast<int>(SampleRate())) +
           " Hz" + (connected_.empty() ? ", not connected" : " to " + connected_);
}

} // namespace varnock
