/*
 * Supports tests of selection dialogs from three sides: the parent editor and frame that a dialog
 * reports to, the messages it causes, and the mouse clicks that drive its list. The message
 * helpers work on what the rig's TakeSent() returns, and the tone area helper on the addresses
 * filtered from it.
 */
#include "tests/support/gui/SelectionRig.h"

#include <QListWidget>
#include <QTest>

#include "core/instrument/InstrumentMemory.h"
#include "gui/state/FrameCommand.h"

namespace varnock::testsupport {

ParentEditor::ParentEditor(QWidget* frame, ProgramState& state, const SynthMemory& image)
    : EditorWindow(frame, state, 555), memory(image) {}

void ParentEditor::RefreshAll() {
    // Only the first refresh copies the image, so later refreshes cannot hide what it held when
    // the dialog first asked.
    if (refreshes++ == 0) {
        seenAtRefresh = memory;
    }
}

FrameCommandSpy::FrameCommandSpy(QWidget* frame) {
    frame->installEventFilter(this);
}

bool FrameCommandSpy::eventFilter(QObject*, QEvent* event) {
    if (event->type() == FrameCommandEvent::kType) {
        commands.push_back(static_cast<FrameCommandEvent*>(event)->command);
    }
    // Returning false lets the frame still handle the event.
    return false;
}

std::vector<SynthAddress> Requests(const std::vector<Bytes>& sent) {
    std::vector<SynthAddress> addresses;
    for (const Bytes& m : sent) {
        // An RQ1 has 13 bytes: five of header, three of address, three of size, the checksum and
        // the end byte.
        if (m.size() == 13 && m[0] == 0xF0 && m[4] == 0x11) {
            addresses.push_back(static_cast<SynthAddress>(m[5] << 16 | m[6] << 8 | m[7]));
        }
    }
    return addresses;
}

std::vector<int> ToneAreasRead(const std::vector<SynthAddress>& requests) {
    std::vector<int> areas;
    for (SynthAddress address : requests) {
        for (int n = 0; n < kToneTempCount; ++n) {
            // Only a request starting at an area's first byte counts; one that starts further in
            // adds nothing.
            if (address == ToneTempAddress(n, 0)) {
                areas.push_back(n);
            }
        }
    }
    return areas;
}

std::vector<DataSetSent> DataSets(const std::vector<Bytes>& sent) {
    std::vector<DataSetSent> sets;
    for (const Bytes& m : sent) {
        // Selected by command byte alone, so a data set with a bad checksum stays in the result
        // with wellFormed false.
        if (m.size() > 5 && m[4] == 0x12) {
            sets.push_back(ParseDataSet(m));
        }
    }
    return sets;
}

QStringList Lines(const QListWidget* list) {
    QStringList lines;
    for (int i = 0; i < list->count(); ++i) {
        lines << list->item(i)->text();
    }
    return lines;
}

namespace {

QPoint LineCentre(QListWidget* list, int row) {
    // Scrolling comes first because the rectangle is in viewport coordinates and a click must land
    // on a visible line.
    list->scrollToItem(list->item(row));
    return list->visualItemRect(list->item(row)).center();
}

} // namespace

void ClickLine(QListWidget* list, int row) {
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, LineCentre(list, row));
}

void DoubleClickLine(QListWidget* list, int row) {
    const QPoint at = LineCentre(list, row);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
}

// Copies from the rig's memory image, not from the instrument, so a later change there is not seen
// until the image is read again. Part 3 takes the byte at kSystemReceiveChannel + 3.
void ChannelsFromInstrument(EditorRig& rig) {
    for (int part = 0; part < kPartCount; ++part) {
        rig.link.partChannels[static_cast<std::size_t>(part)] =
            rig.memory.systemArea[kSystemReceiveChannel + static_cast<std::size_t>(part)];
    }
}

} // namespace varnock::testsupport
