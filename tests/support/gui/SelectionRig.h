#pragma once

#include <QEvent>
#include <QString>

#include <cstdint>
#include <vector>

#include "gui/state/EditorWindow.h"
#include "tests/support/gui/EditorRig.h"

class QListWidget;
class QWidget;

namespace varnock::testsupport {

// Stands for the editor a selection dialog is opened from: counts the
// refreshes it is asked for and what the image held at the first one, and
// sees the frame commands posted to the frame it sits in.
class ParentEditor : public EditorWindow {
  public:
    ParentEditor(QWidget* frame, ProgramState& state, const SynthMemory& image);
    void RefreshAll() override;

    const SynthMemory& memory;
    int refreshes = 0;
    SynthMemory seenAtRefresh;
};

// Catches the frame commands posted to the frame.
class FrameCommandSpy : public QObject {
  public:
    explicit FrameCommandSpy(QWidget* frame);
    bool eventFilter(QObject* watched, QEvent* event) override;
    std::vector<int> commands;
};

// The RQ1 addresses and the DT1 data sets among messages, in order.
std::vector<SynthAddress> Requests(const std::vector<Bytes>& sent);
std::vector<DataSetSent> DataSets(const std::vector<Bytes>& sent);
// Which tone temporary areas (0-7) the requests read, in order.
std::vector<int> ToneAreasRead(const std::vector<SynthAddress>& requests);

// The list's lines as shown.
QStringList Lines(const QListWidget* list);
// Clicks line row of the list as the user does.
void ClickLine(QListWidget* list, int row);
void DoubleClickLine(QListWidget* list, int row);

// The link's part channels as the instrument receives them.
void ChannelsFromInstrument(EditorRig& rig);

} // namespace varnock::testsupport
