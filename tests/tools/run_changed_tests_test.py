#!/usr/bin/python3
"""tools/run-changed-tests.py on a small CMake project of shell-script tests:
which of them it runs after each change, and which it leaves out."""
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools",
                      "run-changed-tests.py")

PROJECT = """cmake_minimum_required(VERSION 3.20)
project(probe NONE)
enable_testing()
add_test(NAME one COMMAND sh ${CMAKE_SOURCE_DIR}/one.sh)
set_tests_properties(one PROPERTIES LABELS slow REQUIRED_FILES ${CMAKE_SOURCE_DIR}/data.txt)
add_test(NAME two COMMAND ${CMAKE_SOURCE_DIR}/two.sh)
set_tests_properties(two PROPERTIES LABELS slow)
add_test(NAME quick COMMAND ${CMAKE_SOURCE_DIR}/quick.sh)
"""

# What changes before a run, the variables it runs with, whether the test
# "two" fails, the tests that must run, and whether the run must pass. The
# steps build on each other.
STEPS = [
    ("nothing, first run", {}, False, {"one", "two"}, True),
    ("nothing", {}, False, set(), True),
    ("a required file", {}, False, {"one"}, True),
    ("a test's own script", {}, True, {"two"}, False),
    ("nothing, after a failure", {}, False, {"two"}, True),
    ("nothing, after it passed again", {}, False, set(), True),
    ("a variable passed into the machine", {"VARNOCK_PROBE": "1"}, False, {"one", "two"}, True),
    ("nothing, in CI", {"VARNOCK_PROBE": "1", "CI": "true"}, False, {"one", "two"}, True),
]


def write(path, text, executable=False):
    with open(path, "w", encoding="utf-8") as out:
        out.write(text)
    if executable:
        os.chmod(path, 0o755)


def tests_in(log):
    """The tests whose scripts wrote their names into the log."""
    if not os.path.exists(log):
        return set()
    with open(log, encoding="utf-8") as lines:
        return {os.path.basename(line.strip()).removesuffix(".sh") for line in lines}


class RunChangedTests(unittest.TestCase):
    def test_only_what_changed_or_failed_runs_again(self):
        with tempfile.TemporaryDirectory() as root:
            source = os.path.join(root, "source")
            build = os.path.join(root, "build")
            ran = os.path.join(root, "ran")
            status = os.path.join(root, "status")
            os.makedirs(source)
            write(os.path.join(source, "CMakeLists.txt"), PROJECT)
            write(os.path.join(source, "data.txt"), "1\n")
            record = f'echo "$0" >>{ran}\n'
            write(os.path.join(source, "one.sh"), record)
            write(os.path.join(source, "two.sh"), f"#!/bin/sh\n{record}exit $(cat {status})\n",
                  executable=True)
            write(os.path.join(source, "quick.sh"), f"#!/bin/sh\n{record}", executable=True)
            write(status, "0")
            subprocess.run(["cmake", "-S", source, "-B", build], check=True,
                           capture_output=True)

            environment = {k: v for k, v in os.environ.items()
                           if k != "CI" and not k.startswith("VARNOCK_")}
            for change, variables, fails, expected, passes in STEPS:
                with self.subTest(change):
                    if change == "a required file":
                        write(os.path.join(source, "data.txt"), "2\n")
                    elif change == "a test's own script":
                        with open(os.path.join(source, "two.sh"), "a", encoding="utf-8") as out:
                            out.write("# changed\n")
                    write(status, "1" if fails else "0")
                    if os.path.exists(ran):
                        os.remove(ran)
                    result = subprocess.run([sys.executable, SCRIPT, build, "slow"],
                                            env={**environment, **variables},
                                            capture_output=True, text=True)
                    self.assertEqual(tests_in(ran), expected, result.stdout + result.stderr)
                    self.assertEqual(result.returncode == 0, passes, result.stdout)
                    left_out = 2 - len(expected)
                    if left_out:
                        self.assertIn(f"run-changed-tests: {left_out} not run", result.stdout)


if __name__ == "__main__":
    unittest.main()
