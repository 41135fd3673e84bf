/*
 * Shows a notice with a reconnect button when the MIDI system reports its server lost. The report
 * is queued to the widget's own thread, where Lost sets the text and shows the notice; Reconnect
 * closes both ports, opens them again and hides the notice only on success.
 */
#include "gui/app/ServerLostNotice.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>

#include "core/midi/MidiLink.h"
#include "core/midi/MidiSystem.h"

namespace varnock {

namespace {

// How long the word that the devices are back stays on the status line.
constexpr int kReconnectedShownMs = 5000;

// Capitalises a reason that opens the notice's sentence; the check is needed because an empty
// string has no first character to change.
QString Sentence(const std::string& phrase) {
    QString text = QString::fromStdString(phrase);
    if (!text.isEmpty()) {
        text[0] = text[0].toUpper();
    }
    return text;
}

} // namespace

ServerLostNotice::ServerLostNotice(MidiLink& link, QWidget* parent)
    : QWidget(parent), link_(link), text_(new QLabel(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* reconnect = new QPushButton(kReconnectText, this);
    reconnect->setObjectName("reconnect");
    reconnect->setToolTip(QStringLiteral("Opens the MIDI devices again once the server runs"));
    layout->addWidget(text_, 1);
    layout->addWidget(reconnect);
    connect(reconnect, &QPushButton::clicked, this, &ServerLostNotice::Reconnect);
    hide();
    // From a driver's thread: the notice shows on its own.
    link_.system.WatchServer([this](const std::string& why) {
        // The reason is captured by value, since the reference may be gone by the time the queued
        // call runs.
        QMetaObject::invokeMethod(
            this, [this, why] { Lost(why); }, Qt::QueuedConnection);
    });
}

ServerLostNotice::~ServerLostNotice() {
    // Hands over an empty callback, since the one set in the constructor holds this widget.
    link_.system.WatchServer({});
}

void ServerLostNotice::Lost(const std::string& why) {
    text_->setText(QString(kLostText).arg(Sentence(why)));
    show();
}

void ServerLostNotice::Reconnect() {
    CloseInput(link_.system, link_.inPort);
    CloseOutput(link_.system, link_.outPort);
    // Any result but 0 leaves the notice and its button in place for another try.
    if (OpenMidiPorts(link_, window()) != 0) {
        return;
    }
    hide();
    if (auto* line = qobject_cast<QStatusBar*>(parentWidget())) {
        line->showMessage(kReconnectedText, kReconnectedShownMs);
    }
}

} // namespace varnock
