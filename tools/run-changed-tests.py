#!/usr/bin/python3
"""Runs the tests of one ctest label whose inputs changed since they last
passed, and only those; the others are named and left out. For the slow
stages (the ALSA tests boot a virtual machine each), where a warm run with
nothing changed should not wait for them.

A test's inputs: its command and ctest properties, the content of every file
its command or its REQUIRED_FILES name (for a program also the shared
libraries it loads), the variables tools/alsa-vm.sh passes on, and the
installed packages (the kernel, qemu and the system libraries come from
them). The tests that passed are kept with that fingerprint in
BUILD_DIR/LABEL-passed.json; without it (a fresh build folder) or with CI set,
every test of the label runs. Exits with ctest's status.

    tools/run-changed-tests.py BUILD_DIR LABEL [CTEST_ARG...]
"""
import hashlib
import json
import os
import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

PASSED_ON = re.compile(r"^(VARNOCK|GTEST|QT|JACK)_")
PACKAGES = "/var/lib/dpkg/status"


class Fingerprints:
    """Digests of files: the text of the project's own (source and build folder), the size and
    time of the system's."""

    def __init__(self, roots):
        self.roots = [os.path.realpath(root) + os.sep for root in roots]
        self.known = {}

    def of_file(self, path):
        real = os.path.realpath(path)
        if real not in self.known:
            try:
                if any(real.startswith(root) for root in self.roots):
                    with open(real, "rb") as text:
                        self.known[real] = hashlib.sha256(text.read()).hexdigest()
                else:
                    stat = os.stat(real)
                    self.known[real] = f"{stat.st_mtime_ns}:{stat.st_size}"
            except OSError:
                self.known[real] = "missing"
        return self.known[real]

    def of_program(self, path):
        """The file and, for a dynamically linked program, every library it loads."""
        parts = [f"{path}\0{self.of_file(path)}"]
        with open(path, "rb") as head:
            if head.read(4) != b"\x7fELF":
                return parts
        listing = subprocess.run(["ldd", path], capture_output=True, text=True).stdout
        for library in sorted(re.findall(r"(/\S+) \(0x", listing)):
            parts.append(f"{library}\0{self.of_file(library)}")
        return parts

    def of_test(self, test, environment):
        digest = hashlib.sha256(json.dumps(test, sort_keys=True).encode())
        digest.update(environment.encode())
        properties = {p["name"]: p["value"] for p in test.get("properties", [])}
        named = list(test.get("command", [])) + list(properties.get("REQUIRED_FILES", []))
        for path in named:
            if os.path.isfile(path):
                for part in self.of_program(path):
                    digest.update(f"\0{part}".encode())
        return digest.hexdigest()


def source_dir_of(build):
    with open(os.path.join(build, "CMakeCache.txt"), encoding="utf-8") as cache:
        for line in cache:
            if line.startswith("CMAKE_HOME_DIRECTORY:INTERNAL="):
                return line.split("=", 1)[1].strip()
    sys.exit(f"run-changed-tests: {build} is not a configured build folder")


def tests_of(build, label):
    listing = subprocess.run(["ctest", "--test-dir", build, "--show-only=json-v1", "-L", label],
                             capture_output=True, text=True, check=True).stdout
    return json.loads(listing).get("tests", [])


def passed_in(junit):
    """The names of the tests a ctest JUnit report has as run and passed."""
    passed = set()
    for case in ElementTree.parse(junit).getroot().iter("testcase"):
        bad = case.find("failure") is not None or case.find("skipped") is not None
        if case.get("status") == "run" and not bad:
            passed.add(case.get("name"))
    return passed


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    build = os.path.abspath(sys.argv[1])
    label = sys.argv[2]
    ctest_args = sys.argv[3:]
    prints = Fingerprints([source_dir_of(build), build])
    environment = "\0".join(f"{name}={value}" for name, value in sorted(os.environ.items())
                            if PASSED_ON.match(name))
    environment += "\0" + prints.of_file(PACKAGES)

    cache_path = os.path.join(build, f"{label}-passed.json")
    passed = {}
    if not os.environ.get("CI"):
        try:
            with open(cache_path, encoding="utf-8") as cache_file:
                passed = json.load(cache_file)
        except (OSError, ValueError):
            passed = {}
    keys = {test["name"]: prints.of_test(test, environment) for test in tests_of(build, label)}
    todo = [name for name, key in keys.items() if passed.get(name) != key]
    unchanged = [name for name in keys if name not in todo]
    if unchanged:
        print(f"run-changed-tests: {len(unchanged)} not run, unchanged since they passed "
              f"(a fresh build folder or CI runs them): {' '.join(unchanged)}", flush=True)

    status = 0
    if todo:
        with tempfile.TemporaryDirectory(dir=build) as scratch:
            junit = os.path.join(scratch, "results.xml")
            chosen = "^(" + "|".join(re.sub(r"([^A-Za-z0-9_])", r"\\\1", n) for n in todo) + ")$"
            status = subprocess.run(["ctest", "--test-dir", build, "-L", label, "-R", chosen,
                                     "--output-junit", junit] + ctest_args).returncode
            ran = passed_in(junit) if os.path.exists(junit) else set()
        for name in todo:
            if name in ran:
                passed[name] = keys[name]
            else:
                passed.pop(name, None)
    passed = {name: key for name, key in passed.items() if name in keys}
    with open(cache_path + ".new", "w", encoding="utf-8") as cache_file:
        json.dump(passed, cache_file, indent=0, sort_keys=True)
    os.replace(cache_path + ".new", cache_path)
    return status


if __name__ == "__main__":
    sys.exit(main())
