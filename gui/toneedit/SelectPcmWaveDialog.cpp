/*
 * Lets the user browse PCM waves while the tone's image and the instrument follow. The tone
 * temporary area itself holds the current choice: LineSelected writes the two wave bytes there,
 * SendWave transmits them, and ShowWave reads them back to place the cursor and the bank text. The
 * constructor records these bytes for all partials, and reject writes them back. OK has nothing
 * left to do but close.
 */
#include "gui/toneedit/SelectPcmWaveDialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

#include "core/midi/RequestData.h"
#include "core/synth/PcmWaveNames.h"
#include "core/synth/SynthMemory.h"
#include "core/tone/ToneParameterTable.h"
#include "gui/widgets/DialogUnits.h"

namespace varnock {

namespace {

constexpr int kListId = 101;
constexpr int kGroupId = 200;
constexpr int kFirstRadio = 201;
constexpr int kSortedId = 301;
constexpr int kWaveTextId = 401;
constexpr int kOkId = 1;
constexpr int kCancelId = 2;
constexpr const char* kCaption = "Select PCM Wave";
constexpr const char* kGroupText = "Partial";
constexpr const char* kSortedText = "&Sorted";
constexpr const char* kOkText = "&OK";
constexpr const char* kCancelText = "&Cancel";
constexpr const char* kWaveTextFormat = "Bank: %1  Number: %2";
constexpr int kRadioY[kPartialCount] = {22, 38, 52, 68};
// The waveform byte and the PCM wave byte are sent as one block starting at the waveform byte, so
// they have to stay next to each other in the partial record.
constexpr int kWaveBytes = 2;

QPushButton* MakeButton(QWidget* dialog, const DialogUnits& du, int id, const char* text, int x) {
    auto* button = new QPushButton(text, dialog);
    button->setObjectName(QString::number(id));
    du.Place(button, x, 158, 44, 14);
    return button;
}

} // namespace

SelectPcmWaveDialog::SelectPcmWaveDialog(QWidget* parent, ProgramState& state, MidiLink& link,
                                         SynthMemory& memory, int n, int partial)
    : HelpDialog(parent, state, kHelpContext), link_(link), memory_(memory), n_(n),
      partial_(partial) {
    setObjectName(QStringLiteral("D_PCM"));
    setWindowTitle(kCaption);
    // All partials are recorded, not just the one shown first, because the radio buttons let the
    // user change several before pressing Cancel.
    for (int p = 0; p < kPartialCount; ++p) {
        ConstPartialRecord bytes = Partial(std::as_const(memory.toneTemps[n]), p);
        recorded_[p] = {bytes[kPartialWaveform], bytes[kPartialPcmWave]};
    }
    const DialogUnits du(this);
    list_ = new QListWidget(this);
    list_->setObjectName(QString::number(kListId));
    list_->setAccessibleName(QStringLiteral("PCM waves"));
    list_->setFlow(QListView::TopToBottom);
    list_->setWrapping(true);
    list_->setResizeMode(QListView::Adjust);
    du.Place(list_, 54, 8, 310, 144);

    auto* group = new QGroupBox(kGroupText, this);
    group->setObjectName(QString::number(kGroupId));
    du.Place(group, 8, 8, 40, 76);
    radios_ = new QButtonGroup(this);
    for (int p = 0; p < kPartialCount; ++p) {
        // The radio buttons are children of the dialog, so their positions count from its corner
        // and not from that of the group box. Made after the box, they lie above it.
        auto* radio = new QRadioButton(QString::number(p + 1), this);
        radio->setObjectName(QString::number(kFirstRadio + p));
        du.Place(radio, 18, kRadioY[p], 20, 12);
        radios_->addButton(radio, kFirstRadio + p);
    }
    sortedBox_ = new QCheckBox(kSortedText, this);
    sortedBox_->setObjectName(QString::number(kSortedId));
    du.Place(sortedBox_, 8, 142, 38, 10);
    waveText_ = new QLabel(QStringLiteral("A-127"), this);
    waveText_->setObjectName(QString::number(kWaveTextId));
    du.Place(waveText_, 66, 160, 100, 10);

    QPushButton* ok = MakeButton(this, du, kOkId, kOkText, 220);
    ok->setDefault(true);
    QPushButton* cancel = MakeButton(this, du, kCancelId, kCancelText, 270);
    QPushButton* help = MakeHelpButton();
    du.Place(help, 320, 158, 44, 14);
    setFixedSize(du.Size(372, 180));

    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &SelectPcmWaveDialog::reject);
    connect(list_, &QListWidget::currentRowChanged, this, &SelectPcmWaveDialog::LineSelected);
    // The line is selected once more before closing, so a double click stores and sends the wave
    // even if the cursor was already there.
    connect(list_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        LineSelected(list_->row(item));
        accept();
    });
    // idClicked comes only from the user, so checking the first button below does not run this.
    // Changing the partial sends nothing; it only shows that partial's wave.
    connect(radios_, &QButtonGroup::idClicked, this, [this](int id) {
        this->partial_ = id - kFirstRadio;
        ShowWave();
    });
    connect(sortedBox_, &QCheckBox::clicked, this, [this](bool on) {
        sorted_ = on;
        Fill();
    });

    // partial must be from 0 to kPartialCount - 1: for an unknown id the group returns a null
    // button.
    radios_->button(kFirstRadio + partial)->setChecked(true);
    sortedBox_->setChecked(true);
    Fill();
}

void SelectPcmWaveDialog::Fill() {
    // Clearing and refilling can move the cursor, and each such signal would reach LineSelected
    // and overwrite the partial's wave.
    const QSignalBlocker blocker(list_);
    list_->clear();
    for (int line = 0; line < kPcmWaveCount; ++line) {
        const std::string_view name = PcmWaveName(sorted_ ? PcmSortedWave(line) : line);
        list_->addItem(QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
    }
    ShowWave();
}

void SelectPcmWaveDialog::ShowWave() {
    ConstPartialRecord bytes = Partial(std::as_const(memory_.toneTemps[n_]), partial_);
    const int wave = PcmWaveIndex(bytes);
    {
        // Blocked because this only shows what is stored; otherwise placing the cursor would store
        // and send the wave again.
        const QSignalBlocker blocker(list_);
        list_->setCurrentRow(sorted_ ? PcmSortedPosition(wave) : wave);
    }
    waveText_->setText(QString(kWaveTextFormat).arg(PcmBank(bytes)).arg(PcmNumber(bytes)));
}

// Turns the line into a wave number, then into a bank and a number within it: wave kPcmBankSize +
// 5 becomes number 5 with the second bank's waveform. The whole waveform byte is replaced, so its
// earlier content survives only in recorded_.
void SelectPcmWaveDialog::LineSelected(int line) {
    if (line < 0 || line >= kPcmWaveCount) {
        return;
    }
    const int wave = sorted_ ? PcmSortedWave(line) : line;
    PartialRecord bytes = Partial(memory_.toneTemps[n_], partial_);
    bytes[kPartialWaveform] = wave >= kPcmBankSize ? kPcmBank2Waveform : 0;
    bytes[kPartialPcmWave] = static_cast<std::uint8_t>(wave % kPcmBankSize);
    SendWave(partial_);
    ShowWave();
}

// Sends what the image holds, so the new bytes must be stored before this is called.
void SelectPcmWaveDialog::SendWave(int p) {
    PartialRecord bytes = Partial(memory_.toneTemps[n_], p);
    SendData(link_, PartialAddress(n_, p, kPartialWaveform), &bytes[kPartialWaveform], kWaveBytes);
}

// Qt also calls this for Escape and for the window's close button, so these undo the choice like
// Cancel does. Each partial is sent even if it never changed.
void SelectPcmWaveDialog::reject() {
    for (int p = 0; p < kPartialCount; ++p) {
        PartialRecord bytes = Partial(memory_.toneTemps[n_], p);
        bytes[kPartialWaveform] = recorded_[p][0];
        bytes[kPartialPcmWave] = recorded_[p][1];
        SendWave(p);
    }
    QDialog::reject();
}

} // namespace varnock
