#pragma once

#include <QDialog>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/keyboard/KeyboardSwitch.h"
#include "core/synth/SynthMode.h"
#include "core/synth/ToneRecord.h"
#include "core/tone/ToneExplorer.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace varnock {

struct MidiLink;
struct ProgramState;
struct SynthMemory;
class PhraseAudition;
class ToneSetCombo;

// "Hill Climber": breeds rounds of candidates from the tone of tone
// temporary area n and up to three more parents. A candidate is heard by a
// click on it or by typing its number: only the bytes where it differs from
// what the area holds are sent, then the audition phrase plays. "Next round"
// grows the next round from the one to three marked best, "Back" returns to
// the round before, "Add to Favourites" keeps the candidate heard in the
// Collection without leaving, "Keep" leaves the last candidate heard in the area as
// one history step. Auditions are no steps; leaving any other way puts back
// the area's bytes as they were when the dialog opened. The computer-keyboard
// piano rests meanwhile, so that its keys type the numbers.
class HillClimberDialog : public QDialog {
    Q_OBJECT

  public:
    static constexpr const char* kCaption = "Hill Climber";
    static constexpr std::uint32_t kHelpContext = 1168;
    static constexpr int kMaxCandidates = 16;

    HillClimberDialog(QWidget* parent, MidiLink& link, SynthMemory& memory, ProgramState& state,
                      int n, std::uint32_t seed);
    ~HillClimberDialog() override;

    // Candidate index 0..count-1 into the area, then the phrase.
    void Audition(int candidate);
    // Another parent for the first round, which starts again; false when
    // there are four already.
    bool AddParent(const std::string& name, const ToneRecord& tone);
    const ToneExplorer& Explorer() const { return *explorer_; }
    std::optional<int> Heard() const { return heard_; }

    // The last candidate heard into the Collection's favourites; false,
    // the user told why, when it could not be kept.
    bool KeepFavourite();

    void accept() override;
    void reject() override;

  protected:
    // Digits typed anywhere but in a number field hear a candidate.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct Cell {
        QPushButton* play = nullptr;
        QCheckBox* best = nullptr;
    };

    void BuildCells();
    void Restart();
    void NextRound();
    void Back();
    void ShowRound();
    void MarksChanged();
    void TypedDigit(int digit);
    void AddChosenParent();
    void AddCollectionParent();
    ExploreSettings Settings() const;
    std::vector<int> Marked() const;
    // Sends what differs between the area and tone and makes it the area's.
    void PutInArea(const ToneRecord& tone);
    void Unrecorded(const std::function<void()>& change);
    void Leave();

    MidiLink& link_;
    SynthMemory& memory_;
    ProgramState& state_;
    const int n_;
    const std::uint32_t seed_;
    const ToneRecord original_;
    std::vector<ToneRecord> parents_;
    std::vector<std::string> parentNames_;
    std::unique_ptr<ToneExplorer> explorer_;
    std::optional<int> heard_;
    std::optional<SynthMode> mode_;
    PhraseAudition* audition_ = nullptr;
    KeyboardSuspension keyboardSuspension_;
    // The number being typed, for candidates past 9.
    std::optional<int> typed_;
    std::uint32_t typedAtMs_ = 0;

    ToneSetCombo* set_ = nullptr;
    QSpinBox* amount_ = nullptr;
    QSpinBox* count_ = nullptr;
    QLabel* parentsText_ = nullptr;
    QComboBox* parentSource_ = nullptr;
    QPushButton* addParent_ = nullptr;
    QPushButton* addCollection_ = nullptr;
    std::vector<Cell> cells_;
    QLabel* status_ = nullptr;
    QPushButton* next_ = nullptr;
    QPushButton* back_ = nullptr;
    QPushButton* keep_ = nullptr;
    QPushButton* favourite_ = nullptr;
};

} // namespace varnock
