#!/usr/bin/python3
"""Fails when an #include runs against the layers.

The roots stack as core/, drivers/, gui/, programs/: none includes a root
after it, and core/ and drivers/ include no Qt header (<QString>, <QtCore/...>,
<qglobal.h>). Inside core/, drivers/ and gui/ the folders are ordered; a file
may include its own folder and those before it, and a new folder needs its
place in ORDER. Includes of the tree are checked whether quoted or in angle
brackets. The build holds the same order (each folder is a target that sees
only itself and the folders before it); this script says why, before a build.
Prints each offending line.

    tools/check-layers.py [ROOT]     (default: the checkout this script is in)
"""
import os
import re
import sys

ORDER = {
    "core": ["synth", "tone", "midi", "library", "instrument", "sound", "select", "history",
             "monitor", "keyboard", "collection"],
    "drivers": ["rtmidi", "jack", "audio", "rawmidi", "host"],
    "gui": ["widgets", "state", "controls", "dialogs", "editors", "toneedit", "library",
            "keyboard", "tools", "app"],
}
FORBIDDEN_ROOTS = {
    "core": {"drivers", "gui", "programs"},
    "drivers": {"gui", "programs"},
    "gui": {"programs"},
    "programs": set(),
}
QT_FREE = {"core", "drivers"}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
# Qt's headers: the class headers (QString), the module folders (QtCore/...)
# and the lower-case ones (qglobal.h).
QT_HEADER = re.compile(r"^(Q|q[a-z0-9_]*\.h$)")


def target_of(root, source, kind, name):
    """The included file as a path from ROOT (quoted includes without a layer are relative),
    or None for a header from outside the tree."""
    if name.split("/")[0] in FORBIDDEN_ROOTS:
        return name
    if kind == "<":
        return None
    here = os.path.dirname(os.path.relpath(source, root))
    return os.path.normpath(os.path.join(here, name))


def offence(source_parts, name, target_parts):
    layer = source_parts[0]
    if target_parts is None:
        if layer in QT_FREE and QT_HEADER.match(name):
            return f"{layer}/ includes a Qt header"
        return None
    if target_parts[0] in FORBIDDEN_ROOTS[layer]:
        return f"{layer}/ includes {target_parts[0]}/"
    order = ORDER.get(layer)
    if order is None or target_parts[0] != layer or len(source_parts) < 3 or len(target_parts) < 3:
        return None
    mine, theirs = source_parts[1], target_parts[1]
    if mine in order and theirs in order and order.index(theirs) > order.index(mine):
        return f"{layer}/{mine}/ includes {layer}/{theirs}/, which comes after it"
    return None


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    found = 0
    unplaced = set()
    for layer in FORBIDDEN_ROOTS:
        for folder, _, files in sorted(os.walk(os.path.join(root, layer))):
            for file in sorted(f for f in files if f.endswith((".h", ".cpp"))):
                source = os.path.join(folder, file)
                source_parts = os.path.relpath(source, root).split(os.sep)
                if layer in ORDER and len(source_parts) > 2 and source_parts[1] not in ORDER[layer]:
                    unplaced.add(f"{layer}/{source_parts[1]}/")
                with open(source, encoding="utf-8") as text:
                    for number, line in enumerate(text, 1):
                        match = INCLUDE.match(line)
                        if not match:
                            continue
                        kind, name = match.groups()
                        target = target_of(root, source, kind, name)
                        target_parts = target.split(os.sep) if target is not None else None
                        why = offence(source_parts, name, target_parts)
                        if why:
                            found += 1
                            print(f"{'/'.join(source_parts)}:{number}: {line.strip()}  ({why})")
    for folder in sorted(unplaced):
        print(f"{folder}: a folder the layer order (ORDER in tools/check-layers.py) does not place")
    if found or unplaced:
        print(f"check-layers: {found} include(s) against the layers, {len(unplaced)} folder(s) unplaced")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
