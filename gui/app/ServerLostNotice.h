#pragma once

#include <QWidget>

#include <string>

class QLabel;

namespace varnock {

struct MidiLink;

// The status line's word that the MIDI server under the open devices has
// shut down, with a button that opens the same devices again once it runs.
// Hidden until then; it watches the link's system while it exists.
class ServerLostNotice : public QWidget {
  public:
    static constexpr const char* kReconnectText = "&Reconnect";
    // Short enough for the status line of the smallest main window.
    static constexpr const char* kLostText = "%1: the instrument cannot be reached.";
    static constexpr const char* kReconnectedText = "Reconnected to the instrument.";

    ServerLostNotice(MidiLink& link, QWidget* parent);
    ~ServerLostNotice() override;
    ServerLostNotice(const ServerLostNotice&) = delete;
    ServerLostNotice& operator=(const ServerLostNotice&) = delete;

  private:
    void Lost(const std::string& why);
    void Reconnect();

    MidiLink& link_;
    QLabel* text_;
};

} // namespace varnock
