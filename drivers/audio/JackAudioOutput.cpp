#include "drivers/audio/JackAudioOutput.h"

#include <algorithm>

#include "core/sound/SoundFeed.h"

namespace varnock {

JackAudioOutput::~JackAudioOutput() {
    if (client_ != nullptr) {
        if (!shutDown_.load()) {
            jack_deactivate(client_);
        }
        jack_client_close(client_);
    }
}

bool JackAudioOutput::Register(const std::string& clientName, std::string& reason) {
    jack_status_t status{};
    client_ = jack_client_open(clientName.c_str(), JackNoStartServer, &status);
    if (client_ == nullptr) {
        reason = (status & JackServerFailed) != 0 ? "no JACK server is running"
                                                  : "the JACK server refused a client";
        return false;
    }
    left_ = jack_port_register(client_, kLeftPort, JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    right_ = jack_port_register(client_, kRightPort, JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    if (left_ == nullptr || right_ == nullptr) {
        reason = "JACK refused the output ports";
        return false;
    }
    return true;
}

bool JackAudioOutput::Activate(bool connect, std::string& reason) {
    jack_set_process_callback(client_, &Process, this);
    jack_on_shutdown(client_, &ShutDown, this);
    if (jack_activate(client_) != 0) {
        reason = "the JACK client could not be activated";
        return false;
    }
    if (!connect) {
        return true;
    }
    const char** playback = jack_get_ports(client_, nullptr, JACK_DEFAULT_AUDIO_TYPE,
                                           JackPortIsPhysical | JackPortIsInput);
    if (playback != nullptr) {
        const std::string ours[] = {LeftName(), RightName()};
        for (int i = 0; i < 2 && playback[i] != nullptr; ++i) {
            if (jack_connect(client_, ours[i].c_str(), playback[i]) == 0) {
                connected_ += (connected_.empty() ? "" : ", ") + std::string(playback[i]);
            }
        }
        jack_free(static_cast<void*>(playback));
    }
    return true;
}

int JackAudioOutput::Process(jack_nframes_t frames, void* self) {
    auto* output = static_cast<JackAudioOutput*>(self);
    auto* left = static_cast<float*>(jack_port_get_buffer(output->left_, frames));
    auto* right = static_cast<float*>(jack_port_get_buffer(output->right_, frames));
    output->feed_->Render(left, right, static_cast<int>(frames));
    return 0;
}

void JackAudioOutput::ShutDown(void* self) {
    static_cast<JackAudioOutput*>(self)->shutDown_.store(true);
}

double JackAudioOutput::SampleRate() const {
    return jack_get_sample_rate(client_);
}

std::string JackAudioOutput::LeftName() const {
    return jack_port_name(left_);
}

std::string JackAudioOutput::RightName() const {
    return jack_port_name(right_);
}

std::string JackAudioOutput::Status() const {
    if (shutDown_.load()) {
        return "silent: the JACK server has gone away";
    }
    return "JACK " + std::string(jack_get_client_name(client_)) + " at " +
           std::to_string(static_cast<int>(SampleRate())) + " Hz" +
           (connected_.empty() ? ", not connected" : " to " + connected_);
}

} // namespace varnock
