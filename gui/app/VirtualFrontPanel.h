#pragma once

#include <QWidget>

#include <cstdint>

class QLabel;
class QPushButton;
class QTimer;

namespace varnock {

class VirtualD10Device;

// The built-in instrument's front panel, a window of its own: the mode
// buttons, an LCD line with the patch (Performance) or a part and its tone
// (Multi-Timbral), and a light that flickers as MIDI comes in. It stays
// usable while the program's own windows wait on a box, since switching the
// instrument is what the wrong-mode box asks for.
class VirtualFrontPanel : public QWidget {
  public:
    static constexpr const char* kCaption = "Virtual D-10";
    static constexpr const char* kPerformanceButton = "PERFORMANCE";
    static constexpr const char* kMultiTimbralButton = "MULTI TIMBRAL";
    static constexpr const char* kPartButton = "PART";

    explicit VirtualFrontPanel(VirtualD10Device& device);

    QString LcdText() const;
    bool ActivityLit() const { return lit_; }
    // What the panel shows, read from the instrument now.
    void Update();

  private:
    void SetMode(bool performance);
    void NextPart();
    QString LcdLine() const;

    VirtualD10Device& device_;
    QLabel* lcd_;
    QLabel* light_;
    QPushButton* performance_;
    QPushButton* multiTimbral_;
    QTimer* poll_;
    int shownPart_ = 0;
    std::uint32_t lastTaken_ = 0;
    bool lit_ = false;
};

} // namespace varnock
