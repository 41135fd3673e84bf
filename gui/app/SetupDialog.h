#pragma once

#include <array>
#include <atomic>

#include "gui/state/HelpDialog.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace varnock {

class DialogUnits;

struct MidiLink;
struct ProgramState;
class MidiSettings;

// "D_SETUP": the MIDI devices, the device identifier, the channel of each
// part and what every audition plays. OK puts the choices into the link and
// writes each into QUILLAN.INI with a write of its own; Cancel leaves both
// as they were. Device indices only take effect at the next start;
// identifier and channels at once. "Find D-10" looks for the instrument on
// every device pair and selects the first place it answered. The device
// lists follow devices that come and go while the dialog is open.
class SetupDialog : public HelpDialog {
  public:
    static constexpr const char* kCaption = "Setup";
    static constexpr std::uint32_t kHelpNumber = 272;
    static constexpr int kMidiInId = 101;
    static constexpr int kMidiOutId = 102;
    static constexpr int kSysExChannelId = 103;
    static constexpr int kPartIdBase = 1000; // + part 1..8
    static constexpr int kAudioId = 104;
    static constexpr int kAuditionKindId = 105;
    static constexpr int kAuditionKeyId = 106;
    static constexpr int kAuditionVelocityId = 107;
    static constexpr int kAuditionLengthId = 108;
    static constexpr int kAuditionPhraseId = 109;
    // What every audition plays, in the order of AuditionKind.
    static constexpr std::array<const char*, 3> kAuditionKinds{"Single note", "Chord", "Phrase"};
    // The built-in instrument's sound, in the order of AudioChoice.
    static constexpr const char* kAudioLabel = "Audio:";
    static constexpr std::array<const char*, 3> kAudioChoices{"JACK", "desktop", "off"};
    static constexpr const char* kFindText = "&Find D-10";
    static constexpr const char* kFoundText = "Found a D-10 on MIDI Out '%1' and MIDI In '%2', "
                                              "Sys Ex Channel %3.";
    static constexpr const char* kNoneFoundText = "No D-10 answered on any MIDI Out and In.";
    static constexpr const char* kNotOpenedText = "Not opened: MIDI %1 '%2': %3";

    SetupDialog(QWidget* parent, ProgramState& state, MidiLink& link, MidiSettings& settings);
    ~SetupDialog() override;
    SetupDialog(const SetupDialog&) = delete;
    SetupDialog& operator=(const SetupDialog&) = delete;

  private:
    void Lay();
    void TellUnavailable(const DialogUnits& du);
    void Fill();
    void LayAudition(const DialogUnits& du);
    void FillDevices();
    // The lists made anew, each keeping the device chosen while it is there.
    void RefillDevices();
    // False, the user told why, when the phrase cannot be played.
    bool Store();
    void Find();

    MidiLink& link_;
    MidiSettings& settings_;
    QComboBox* midiIn_;
    QComboBox* midiOut_;
    QComboBox* sysExChannel_;
    QComboBox* audio_;
    QLabel* found_;
    std::array<QComboBox*, 8> parts_{};
    QComboBox* auditionKind_ = nullptr;
    QComboBox* auditionKey_ = nullptr;
    QSpinBox* auditionVelocity_ = nullptr;
    QSpinBox* auditionLength_ = nullptr;
    QLineEdit* auditionPhrase_ = nullptr;
    int watch_ = 0;
    // A refill is on its way: news that come meanwhile need no other.
    std::atomic<bool> refillPending_{false};
};

} // namespace varnock
