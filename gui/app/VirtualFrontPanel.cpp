/*
 * Shows the instrument's state by reading it anew, never by following the messages themselves.
 * Word of taken messages comes through TakenNotice to Taken, which calls Update and flashes the
 * light. The buttons change the device's mode or the part shown and then call Update too, so the
 * display has a single source. Each access to the instrument goes through device_.With.
 */
#include "gui/app/VirtualFrontPanel.h"

#include <QButtonGroup>
#include <QFontDatabase>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "core/instrument/VirtualD10Device.h"
#include "core/synth/ToneRecord.h"
#include "gui/app/BuiltInSound.h"
#include "gui/app/MidiSettings.h"
#include "gui/app/TakenNotice.h"
#include "gui/widgets/DialogUnits.h"

namespace varnock {

namespace {

constexpr int kFlashMs = 80;
constexpr int kLcdColumns = 16;

// Dialog units.
constexpr int kWidth = 236;
constexpr int kHeight = 68;
// The four numbers are x, y, width and height, as Place hands them to DialogUnits::Rect.
constexpr int kLcdRect[4] = {8, 8, 150, 18};
constexpr int kLightRect[4] = {168, 12, 8, 8};
constexpr int kLightLabelRect[4] = {180, 12, 50, 8};
constexpr int kButtonY = 34;
constexpr int kButtonHeight = 16;
constexpr int kPerformanceX = 8;
// The first button ends at 8 + 68 = 76, which leaves a gap of 4 units.
constexpr int kMultiX = 80;
constexpr int kModeButtonWidth = 68;
constexpr int kPartX = 168;
constexpr int kPartWidth = 40;
// The buttons end at 34 + 16 = 50 and this line at 54 + 10 = 64, inside kHeight; a taller row
// means moving all three.
constexpr int kSoundRect[4] = {8, 54, 220, 10};

constexpr const char* kLcdStyle = "background:#2b3a1e; color:#b8f26a; border:2px inset #555;"
                                  "padding:2px 6px;";
constexpr const char* kLightOff = "background:#3a0d0d; border-radius:%1px;";
constexpr const char* kLightOn = "background:#ff3b30; border-radius:%1px;";

// Bytes outside 0x20 to 0x7E become blanks, so 'A', 0x00, 'B', 0x20 gives "A B" once the ends are
// trimmed.
QString Text(std::span<const std::uint8_t> bytes) {
    QString text;
    for (std::uint8_t b : bytes) {
        text += b >= 0x20 && b < 0x7F ? QChar(b) : QChar(' ');
    }
    return text.trimmed();
}

void Place(const DialogUnits& du, QWidget* w, const int (&r)[4]) {
    w->setGeometry(du.Rect(r[0], r[1], r[2], r[3]));
}

} // namespace

VirtualFrontPanel::VirtualFrontPanel(VirtualD10Device& device, MidiSettings& settings,
                                     BuiltInSound* sound)
    : device_(device), settings_(settings), sound_(sound), lcd_(new QLabel(this)),
      soundLine_(new QLabel(this)), light_(new QLabel(this)),
      performance_(new QPushButton(kPerformanceButton, this)),
      multiTimbral_(new QPushButton(kMultiTimbralButton, this)), lightOff_(new QTimer(this)) {
    setWindowTitle(kCaption);
    // An open panel must not keep the program running after its last other window has closed.
    setAttribute(Qt::WA_QuitOnClose, false);
    const DialogUnits du(this);
    QFont lcdFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    lcdFont.setBold(true);
    lcd_->setFont(lcdFont);
    lcd_->setStyleSheet(kLcdStyle);
    Place(du, lcd_, kLcdRect);
    Place(du, light_, kLightRect);
    auto* midi = new QLabel(QStringLiteral("MIDI"), this);
    Place(du, midi, kLightLabelRect);
    Place(du, soundLine_, kSoundRect);

    // A button group is exclusive by default, so checking one mode button unchecks the other.
    auto* modes = new QButtonGroup(this);
    for (QPushButton* button : {performance_, multiTimbral_}) {
        button->setCheckable(true);
        modes->addButton(button);
    }
    performance_->setGeometry(du.Rect(kPerformanceX, kButtonY, kModeButtonWidth, kButtonHeight));
    multiTimbral_->setGeometry(du.Rect(kMultiX, kButtonY, kModeButtonWidth, kButtonHeight));
    auto* part = new QPushButton(kPartButton, this);
    part->setGeometry(du.Rect(kPartX, kButtonY, kPartWidth, kButtonHeight));
    // clicked, not toggled: setChecked in Update emits toggled as well, and would then call
    // SetMode for changes that came from the instrument.
    connect(performance_, &QPushButton::clicked, this, [this] { SetMode(true); });
    connect(multiTimbral_, &QPushButton::clicked, this, [this] { SetMode(false); });
    connect(part, &QPushButton::clicked, this, &VirtualFrontPanel::NextPart);

    setFixedSize(du.Size(kWidth, kHeight));
    lightOff_->setSingleShot(true);
    lightOff_->setInterval(kFlashMs);
    connect(lightOff_, &QTimer::timeout, this, [this] { SetLight(false); });
    SetLight(false);
    Update();
    taken_ = std::make_unique<TakenNotice>(device_, this, [this] { Taken(); });
}

// Defaulted here, where TakenNotice is a complete type, as unique_ptr needs. taken_ is declared
// last and so destroyed first, which ends the callbacks before the other members go.
VirtualFrontPanel::~VirtualFrontPanel() = default;

void VirtualFrontPanel::Taken() {
    Update();
    SetLight(true);
    // Starting a running timer begins its 80 ms again, so a steady stream of messages keeps the
    // light on.
    lightOff_->start();
}

void VirtualFrontPanel::SetLight(bool lit) {
    lit_ = lit;
    // Half the height as corner radius makes the square label round.
    const int radius = light_->height() / 2;
    light_->setStyleSheet(QString::fromLatin1(lit ? kLightOn : kLightOff).arg(radius));
}

QString VirtualFrontPanel::LcdText() const {
    return lcd_->text();
}

QString VirtualFrontPanel::SoundText() const {
    return soundLine_->text();
}

void VirtualFrontPanel::Update() {
    const QString line = LcdLine();
    if (lcd_->text() != line) {
        lcd_->setText(line);
    }
    const bool inPerformance =
        device_.With([](VirtualD10& d) { return d.Mode() == SynthMode::Performance; });
    // The checked button of an exclusive group cannot be unchecked directly; it is the
    // setChecked(true) on the other one that moves the mark. Both calls are therefore needed,
    // whichever way the mode went.
    performance_->setChecked(inPerformance);
    multiTimbral_->setChecked(!inPerformance);
    // Comes before PanelText, so that the line shown tells the outcome of the search.
    if (sound_ != nullptr) {
        sound_->Refind(); // playing the instrument finds a JACK server that came back
    }
    const QString sound = sound_ ? sound_->PanelText() : QString::fromLatin1(kSilentText);
    if (soundLine_->text() != sound) {
        soundLine_->setText(sound);
    }
}

// The mode is written to the settings even when the device already had it. Update comes last and
// sets the buttons by the device's mode, not by the click.
void VirtualFrontPanel::SetMode(bool toPerformance) {
    const SynthMode mode = toPerformance ? SynthMode::Performance : SynthMode::MultiTimbral;
    // Pressing the lit button again changes nothing, as on the instrument.
    device_.With([&](VirtualD10& d) {
        if (d.Mode() != mode) {
            d.SetMode(mode);
        }
    });
    settings_.WriteBuiltInMode(mode);
    if (sound_) {
        sound_->Refresh();
    }
    Update();
}

// Wraps from the last part to the first. In Performance a press still moves the part, though the
// LCD shows the patch until the mode changes.
void VirtualFrontPanel::NextPart() {
    shownPart_ = (shownPart_ + 1) % kPartCount;
    Update();
}

// Mode and memory are read within one With call, so the line is built from a single visit to the
// instrument.
QString VirtualFrontPanel::LcdLine() const {
    return device_.With([&](VirtualD10& d) {
        InstrumentMemory& memory = d.Memory();
        QString line;
        if (d.Mode() == SynthMode::Performance) {
            const auto patch = memory.Bytes(InstrumentArea::PatchTemp);
            line = QStringLiteral("P ") +
                   (patch.empty() ? QString() : Text(patch.subspan(kPatchName, kPatchNameLength)));
        } else {
            // Parts count from 0 inside and from 1 on the LCD: shownPart_ 2 with a tone named
            // "Strings" shows "3 Strings".
            const auto tone = memory.ToneTemp(shownPart_).first(kToneNameLength);
            line = QStringLiteral("%1 ").arg(shownPart_ + 1) + Text(tone);
        }
        // The two extra columns are for the prefix, "P " or a part digit and blank, which leaves
        // 16 for the name.
        return line.left(kLcdColumns + 2);
    });
}

} // namespace varnock
