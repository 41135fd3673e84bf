/*
 * Ties the virtual device to a sound feed and to the output that plays it. The output calls
 * MakeFeed with its sample rate while it opens, so the feed exists and holds the device's memory
 * before Open adds the listener. From then on the listener posts each message to the feed, and
 * publishes the memory ahead of those that may change it.
 */
#include "drivers/audio/LiveSound.h"

#include "core/instrument/VirtualD10Device.h"
#include "drivers/audio/DesktopAudioOutput.h"
#include "drivers/audio/JackAudioOutput.h"

namespace varnock {

namespace {

// Exclusive data and program changes; a note leaves the memory as it was,
// and copying it for every note would only delay the note.
bool ChangesMemory(std::span<const std::uint8_t> message) {
    // The low four bits of a program change are its channel: 0xC5 & 0xF0 gives 0xC0.
    return !message.empty() && (message[0] == 0xF0 || (message[0] & 0xF0) == 0xC0);
}

} // namespace

LiveSound::LiveSound(VirtualD10Device& device, const AudioOptions& options)
    : device_(device), options_(options) {
    Open();
}

LiveSound::~LiveSound() {
    Close();
}

void LiveSound::Open() {
    const auto make = [this](double rate) -> SoundFeed& { return MakeFeed(rate); };
    switch (options_.choice) {
    case AudioChoice::Off:
        silentReason_ = "audio is off";
        return;
    case AudioChoice::Jack:
        output_ = JackAudioOutput::Open(options_.clientName, options_.connect, make, silentReason_);
        break;
    case AudioChoice::Desktop:
        output_ = DesktopAudioOutput::Open(make, silentReason_);
        break;
    }
    if (!output_) {
        return;
    }
    onTaken_ = device_.AddOnTaken([this](std::span<const std::uint8_t> message) {
        if (ChangesMemory(message)) {
            device_.With([&](const VirtualD10& instrument) {
                feed_->Publish(instrument.Memory(), instrument.Mode());
            });
        }
        feed_->Post(message);
    });
}

void LiveSound::Close() {
    if (onTaken_ != 0) {
        device_.RemoveOnTaken(onTaken_);
        onTaken_ = 0;
    }
    // The output's callback reads the feed: it stops first.
    output_.reset();
    silentReason_.clear();
}

bool LiveSound::Refind() {
    if (options_.choice == AudioChoice::Jack && !Playing()) {
        // Without Close, Open would add a second listener, and MakeFeed would replace the feed
        // while the old output still points to it.
        Close();
        Open();
    }
    return Playing();
}

SoundFeed& LiveSound::MakeFeed(double sampleRate) {
    feed_.emplace(sampleRate);
    Refresh();
    return *feed_;
}

void LiveSound::Refresh() {
    // There is no feed while audio is off, or when no output got as far as asking for one.
    if (feed_) {
        device_.With([&](const VirtualD10& instrument) {
            feed_->Publish(instrument.Memory(), instrument.Mode());
        });
    }
}

std::string LiveSound::Status() const {
    if (!output_) {
        return "silent: " + silentReason_;
    }
    return output_->Status();
}

} // namespace varnock
