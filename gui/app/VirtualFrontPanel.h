#pragma once

#include <QWidget>

#include <cstdint>
#include <memory>

class QLabel;
class QPushButton;
class QTimer;

namespace varnock {

class BuiltInSound;
class MidiSettings;
class TakenNotice;
class VirtualD10Device;

// The built-in instrument's front panel, a window of its own: the mode
// buttons, an LCD line with the patch (Performance) or a part and its tone
// (Multi-Timbral), a light that flashes for each message the instrument
// takes, and a line saying what its sound is: an approximation, or silent
// and why. It stays usable while the
// program's own windows wait on a box, since switching the instrument is what
// the wrong-mode box asks for. It shows anew when the instrument has taken a
// message, and a mode chosen on it is written to the settings for the next run.
class VirtualFrontPanel : public QWidget {
  public:
    static constexpr const char* kCaption = "Virtual D-10";
    static constexpr std::uint32_t kHelpContext = 1152;
    static constexpr const char* kPerformanceButton = "&PERFORMANCE";
    static constexpr const char* kMultiTimbralButton = "&MULTI TIMBRAL";
    static constexpr const char* kPartButton = "P&ART";
    static constexpr const char* kSilentText = "silent: connect a D-10 to hear it";

    // sound null: the panel has no sound to tell of.
    VirtualFrontPanel(VirtualD10Device& device, MidiSettings& settings,
                      BuiltInSound* sound = nullptr);
    ~VirtualFrontPanel() override;

    QString LcdText() const;
    QString SoundText() const;
    bool ActivityLit() const { return lit_; }
    // What the panel shows, read from the instrument now.
    void Update();

  private:
    // On the GUI thread, after the instrument took one message or more.
    void Taken();
    void SetLight(bool lit);
    void SetMode(bool performance);
    void NextPart();
    QString LcdLine() const;

    VirtualD10Device& device_;
    MidiSettings& settings_;
    BuiltInSound* sound_;
    QLabel* lcd_;
    QLabel* soundLine_;
    QLabel* light_;
    QPushButton* performance_;
    QPushButton* multiTimbral_;
    QTimer* lightOff_;
    int shownPart_ = 0;
    bool lit_ = false;
    std::unique_ptr<TakenNotice> taken_;
};

} // namespace varnock
