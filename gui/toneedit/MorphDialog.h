#pragma once

#include <QDialog>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/select/ToneLibrary.h"
#include "core/synth/SynthMode.h"
#include "core/synth/ToneRecord.h"
#include "core/tone/ToneParameterSet.h"

class QLabel;
class QListWidget;
class QSlider;
class QTimer;

namespace varnock {

struct MidiLink;
struct ProgramState;
struct SynthMemory;
class LockBoxes;
class PhraseAudition;
class ToneSetCombo;

// "Morph...": blends tone temporary area n from the tone it held when the
// dialog opened (A) to a chosen tone B: another part's tone, any of the 256
// named tones, presets included, a tone of a library file or of the
// collection. Every move of the fader, every new B
// and every lock sends only the bytes that changed, so the blend is heard at
// once. OK keeps the blend; Cancel puts A back on the instrument and in the
// image. The name is locked at first, so the blend keeps A's name. A named
// tone is read from the instrument once the list's cursor rests on it, or
// at once when the fader or a lock moves first, so passing lines costs no
// transfer. Bytes outside the chosen parameter set keep A's values; the
// set is everything until told otherwise.
class MorphDialog : public QDialog {
    Q_OBJECT

  public:
    static constexpr const char* kCaption = "Morph";
    static constexpr std::uint32_t kHelpContext = 1104;

    MorphDialog(QWidget* parent, MidiLink& link, SynthMemory& memory, int n);

    // Reads a library file and lists its tone records as further B choices;
    // false when it holds none.
    bool LoadLibrary(const QString& path);
    // Lets the user pick a tone of the collection's index at indexPath and
    // makes it B; false when none was picked.
    bool ChooseFromCollection(const std::string& indexPath);

    void SetParameterSets(std::vector<NamedToneSet> sets, int chosen);
    // A new B and each let-go of the fader play the phrase chosen in Setup
    // from now on.
    void SetAudition(const ProgramState& state);
    const NamedToneSet& ParameterSet() const;

    void accept() override;
    void reject() override;

  private:
    enum class SourceKind { ToneTemp, Named, Library, Collection };
    struct Source {
        SourceKind kind;
        int index;
    };

    void AddSource(const std::string& line, Source source);
    void ChooseLibrary();
    void SourceChosen(int line);
    void FetchNamed(int tone);
    void TakeRestingTone();
    void Blend();
    void Apply();
    void ShowPosition(int position);
    void Audition();

    MidiLink& link_;
    SynthMemory& memory_;
    const int n_;
    const ToneRecord a_;
    ToneRecord b_;
    ToneLibrary library_;
    std::vector<Source> sources_;
    std::vector<ToneRecord> collectionTones_;
    // Tested when a preset is first chosen: it decides which tone reference
    // leads to the area.
    std::optional<SynthMode> mode_;
    std::optional<int> restingTone_; // named, chosen, not read yet
    QTimer* rest_ = nullptr;

    QListWidget* list_ = nullptr;
    QSlider* fader_ = nullptr;
    QLabel* position_ = nullptr;
    LockBoxes* locks_ = nullptr;
    ToneSetCombo* set_ = nullptr;
    PhraseAudition* audition_ = nullptr;
};

} // namespace varnock
