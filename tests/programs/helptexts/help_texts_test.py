#!/usr/bin/env python3
"""The manual pages and the shell completion offer exactly the commands and options
the programs' --help texts print; the pages render without a warning."""

import os
import re
import subprocess
import sys
import unittest

OPTION = re.compile(r"(?<![\w-])--[a-z][a-z-]*")

programs = {}
resources = ""


def options_in(text):
    return set(OPTION.findall(text))


def help_text(program, *args):
    run = subprocess.run([programs[program], *args, "--help"], capture_output=True, text=True)
    if run.returncode != 0:
        raise AssertionError(f"{program} {' '.join(args)} --help exited {run.returncode}")
    return run.stdout


def manual_source(program):
    with open(os.path.join(resources, "man", program + ".1"), encoding="utf-8") as f:
        return f.read().replace("\\-", "-").replace("\\(aq", "'")


def sections(source, macro):
    """The text under each `macro NAME` heading, up to the next heading of any level."""
    parts = re.split(r"^(\.S[HS] .*)$", source, flags=re.M)
    found = {}
    for heading, body in zip(parts[1::2], parts[2::2]):
        if heading.startswith(macro + " "):
            found[heading[len(macro) + 1:].strip().strip('"')] = body
    return found


def listed_commands(program_help):
    block = program_help.split("commands:\n", 1)[1].split("\n\n", 1)[0]
    return [m.group(1) for m in re.finditer(r"^  ([a-z]+)\b", block, flags=re.M)]


class ManualPages(unittest.TestCase):
    def test_varnock_lib_has_a_section_per_command_with_its_options(self):
        commands = listed_commands(help_text("varnock-lib"))
        self.assertIn("dump", commands)
        documented = sections(manual_source("varnock-lib"), ".SS")
        self.assertEqual(sorted(documented), sorted(commands))
        for command in commands:
            with self.subTest(command=command):
                self.assertEqual(options_in(documented[command]) - {"--help"},
                                 options_in(help_text("varnock-lib", command)))

    def test_varnock_vd10_documents_its_options(self):
        self.assertEqual(options_in(manual_source("varnock-vd10")),
                         options_in(help_text("varnock-vd10")))

    def test_pages_render_without_warnings(self):
        env = dict(os.environ, MANWIDTH="80", LC_ALL="C.UTF-8", MAN_KEEP_STDERR="1")
        manual_dir = os.path.join(resources, "man")
        for page in sorted(os.listdir(manual_dir)):
            with self.subTest(page=page):
                path = os.path.join(manual_dir, page)
                run = subprocess.run(["man", "--warnings", "-l", path], capture_output=True,
                                     text=True, env=env)
                self.assertEqual(run.returncode, 0, run.stderr)
                self.assertEqual(run.stderr, "")
                self.assertIn("NAME", run.stdout)


def completions(program, *words):
    """What bash offers for the last of words on program's command line."""
    line = " ".join((program,) + words)
    script = (f'source "{os.path.join(resources, "completion", program)}"\n'
              f'COMP_WORDS=({program} {" ".join(repr(w) for w in words)})\n'
              f'COMP_CWORD={len(words)}\nCOMP_LINE={line!r}\nCOMP_POINT={len(line)}\n'
              f'$(complete -p {program} | sed -E "s/.*-F ([^ ]+).*/\\1/") {program}\n'
              f'printf "%s\\n" "${{COMPREPLY[@]}}"\n')
    run = subprocess.run(["bash", "--norc", "-c", script], capture_output=True, text=True)
    if run.returncode != 0 or run.stderr:
        raise AssertionError(f"completion failed: {run.stderr}")
    return set(run.stdout.split())


class Completion(unittest.TestCase):
    def test_varnock_lib_offers_its_commands_and_each_commands_options(self):
        commands = listed_commands(help_text("varnock-lib"))
        self.assertEqual(completions("varnock-lib", ""), set(commands) | {"--help"})
        self.assertEqual(completions("varnock-lib", "d"), {"decode", "diff", "dump"})
        for command in commands:
            with self.subTest(command=command):
                self.assertEqual(completions("varnock-lib", command, "--"),
                                 options_in(help_text("varnock-lib", command)) | {"--help"})

    def test_varnock_lib_offers_values_and_files(self):
        self.assertEqual(completions("varnock-lib", "search", "--kind", "t"), {"tone", "timbre"})
        self.assertEqual(completions("varnock-lib", "list", os.path.join(here, "help_")),
                         {os.path.join(here, "help_texts_test.py")})
        self.assertEqual(completions("varnock-lib", "dump", "x.syx", "--in", ""), set())

    def test_varnock_vd10_offers_its_options_and_their_values(self):
        self.assertEqual(completions("varnock-vd10", "--"), options_in(help_text("varnock-vd10")))
        self.assertEqual(completions("varnock-vd10", "--api", ""), {"jack", "alsa"})
        self.assertEqual(completions("varnock-vd10", "--mode", "m"), {"multi-timbral"})


here = os.path.dirname(os.path.abspath(__file__))

if __name__ == "__main__":
    resources = sys.argv[1]
    suite = sys.argv[2]
    for path in sys.argv[3:]:
        programs[os.path.basename(path)] = path
    unittest.main(argv=[sys.argv[0], suite], verbosity=2)
