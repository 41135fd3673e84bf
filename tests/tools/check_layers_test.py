#!/usr/bin/python3
"""tools/check-layers.py on small trees: what it lets through and what it reports."""
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools",
                      "check-layers.py")

# (file, include, reported?)
CASES = [
    ("core/synth/SynthMemory.h", '"core/synth/MemoryMap.h"', False),
    ("core/synth/SynthMemory.h", "<vector>", False),
    ("core/midi/MidiLink.h", '"core/synth/SynthAddress.h"', False),
    ("core/midi/MidiLink.h", '"core/library/LibraryList.h"', True),
    ("core/synth/SynthMemory.h", '"core/keyboard/KeyMap.h"', True),
    ("core/tone/ToneRecord.h", "<QString>", True),
    ("core/tone/ToneRecord.h", '"gui/controls/ParamSlider.h"', True),
    # The tree in angle brackets counts as quoted; Qt's lower-case headers are Qt's.
    ("core/tone/ToneRecord.h", "<gui/widgets/DialogUnits.h>", True),
    ("core/midi/MidiLink.h", "<core/library/LibraryList.h>", True),
    ("core/midi/MidiLink.h", "<core/synth/SynthAddress.h>", False),
    ("core/synth/SynthMemory.h", "<qglobal.h>", True),
    ("core/synth/SynthMemory.h", "<queue>", False),
    ("drivers/jack/JackClient.cpp", "<QtCore/QString>", True),
    ("drivers/jack/JackClient.cpp", "<jack/jack.h>", False),
    ("core/select/StoreLists.cpp", '"drivers/rtmidi/RtMidiSystem.h"', True),
    ("core/select/StoreLists.cpp", '"programs/varnock/Main.h"', True),
    ("drivers/rtmidi/RtMidiSystem.cpp", '"core/midi/MidiLink.h"', False),
    ("drivers/rtmidi/RtMidiSystem.cpp", "<QObject>", True),
    ("drivers/rtmidi/RtMidiSystem.cpp", '"gui/controls/ParamSlider.h"', True),
    ("drivers/rtmidi/RtMidiSystem.cpp", '"drivers/host/HostMidiSystem.h"', True),
    ("drivers/host/HostMidiSystem.h", '"drivers/jack/JackMidiSystem.h"', False),
    ("gui/controls/ParamSlider.h", "<QSlider>", False),
    ("gui/controls/ParamSlider.h", '"drivers/rtmidi/RtMidiSystem.h"', False),
    ("gui/app/MainFrame.cpp", '"gui/controls/ParamSlider.h"', False),
    ("gui/widgets/FocusMark.cpp", '"gui/state/ProgramState.h"', True),
    ("gui/controls/NameEdit.cpp", '"gui/state/ProgramState.h"', False),
    ("gui/widgets/DialogUnits.h", "<qglobal.h>", False),
    ("gui/library/OpenLibraryDialog.cpp", '"gui/app/Session.h"', True),
    ("gui/library/OpenLibraryDialog.cpp", '"../app/Session.h"', True),
    ("gui/library/OpenLibraryDialog.cpp", '"LibraryFileDialog.h"', False),
    ("gui/keyboard/KeyboardHook.cpp", '"programs/varnock/Main.h"', True),
    ("programs/varnock/main.cpp", '"gui/app/MainFrame.h"', False),
    ("programs/varnock/main.cpp", '"drivers/rtmidi/RtMidiSystem.h"', False),
]


def build_tree(root, cases):
    """Writes the cases into files under root; returns {(file, line number): include}."""
    lines = {}
    for file, include, _ in cases:
        path = os.path.join(root, file)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "a", encoding="utf-8") as out:
            out.write(f"#include {include}\n")
        lines[file] = lines.get(file, 0) + 1
        yield (file, lines[file]), include


def run(root):
    result = subprocess.run([sys.executable, SCRIPT, root], capture_output=True, text=True)
    return result.returncode, result.stdout.splitlines()


class CheckLayersTest(unittest.TestCase):
    def test_reports_each_include_against_the_layers_and_nothing_else(self):
        with tempfile.TemporaryDirectory() as root:
            placed = list(build_tree(root, CASES))
            code, output = run(root)
        expected = {f"{file}:{number}: #include {include}"
                    for ((file, number), include), (_, _, bad) in zip(placed, CASES) if bad}
        reported = {line.split("  (")[0] for line in output if "  (" in line}
        self.assertEqual(reported, expected)
        self.assertEqual(code, 1)

    def test_a_folder_outside_the_order_is_reported_once(self):
        with tempfile.TemporaryDirectory() as root:
            list(build_tree(root, [("core/newfolder/A.h", "<vector>", False),
                                   ("core/newfolder/B.h", '"core/newfolder/A.h"', False),
                                   ("gui/widgets/K.h", "<QWidget>", False)]))
            code, output = run(root)
        self.assertEqual(code, 1)
        self.assertEqual([line for line in output if line.startswith("core/newfolder/:")],
                         [output[0]])
        self.assertEqual(len(output), 2)

    def test_clean_tree_passes_silently(self):
        clean = [case for case in CASES if not case[2]]
        with tempfile.TemporaryDirectory() as root:
            list(build_tree(root, clean))
            code, output = run(root)
        self.assertEqual((code, output), (0, []))


if __name__ == "__main__":
    unittest.main()
