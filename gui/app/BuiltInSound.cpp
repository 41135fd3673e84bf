/*
 * Keeps one LiveSound for the built-in instrument, replaces it when the audio setting changes, and
 * passes refreshes and status on to it.
 */
#include "gui/app/BuiltInSound.h"

#include "gui/app/MidiSettings.h"

namespace varnock {

BuiltInSound::BuiltInSound(VirtualD10Device& device, const MidiSettings& settings)
    : device_(device), settings_(settings) {
    // Fills sound_, which is why the other methods use it without a check.
    Reopen();
}

void BuiltInSound::Reopen() {
    // The old output stops before the new one takes the device.
    sound_.reset();
    sound_.emplace(device_, AudioOptions{settings_.BuiltInAudio(), "Varnock", true});
}

void BuiltInSound::Refresh() {
    sound_->Refresh();
}

void BuiltInSound::Refind() {
    const auto now = std::chrono::steady_clock::now();
    // Calls less than a second after the last look do nothing.
    if (now - lastLook_ >= std::chrono::seconds(1)) {
        lastLook_ = now;
        sound_->Refind();
    }
}

QString BuiltInSound::PanelText() const {
    return sound_->Playing() ? QString::fromLatin1(LiveSound::kApproximateText)
                             : QString::fromStdString(sound_->Status());
}

} // namespace varnock
