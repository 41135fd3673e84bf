#!/usr/bin/python3
"""clang-tidy (.clang-tidy at the root) over our own sources, with the compile
commands of a configured and built build folder; moc's and rcc's outputs in
that folder stay out. The layers get every check; tests and benchmarks only
the naming and braces checks, which takes more than a quarter off a full run
(each file costs seconds, most of them in the Qt and GoogleTest headers).

A file is checked again only when something its result depends on changed
since it last came out clean: its text, the text of every header it includes
(as the last build found them), its compile command, its checks, .clang-tidy
and clang-tidy itself. The files that came out clean are kept with that
fingerprint in BUILD_DIR/tidy-clean.json; without it (a fresh build folder, as
in CI) every file is checked. Prints the findings and fails on any.

    tools/run-tidy.py BUILD_DIR [JOBS]     (JOBS: default all processors)
"""
import concurrent.futures
import hashlib
import json
import os
import re
import shlex
import subprocess
import sys
import time

LAYERS = re.compile(r"(core|drivers|gui|programs)/")
TESTS = re.compile(r"(tests|bench)/")
TEST_CHECKS = "-*,readability-identifier-naming,readability-braces-around-statements"
CACHE = "tidy-clean.json"
NOISE = re.compile(r"^(\d+ warnings? (generated|treated as errors)\.|Suppressed \d+ warnings.*|"
                   r"Use -header-filter=.*|clang-tidy .*)$")


def source_dir_of(build):
    with open(os.path.join(build, "CMakeCache.txt"), encoding="utf-8") as cache:
        for line in cache:
            if line.startswith("CMAKE_HOME_DIRECTORY:INTERNAL="):
                return os.path.realpath(line.split("=", 1)[1].strip())
    sys.exit(f"run-tidy: {build} is not a configured build folder")


def object_of(entry):
    """The object file an entry of compile_commands.json writes, as an absolute path."""
    words = shlex.split(entry["command"])
    output = words[words.index("-o") + 1]
    return os.path.normpath(os.path.join(entry["directory"], output))


def build_deps(build):
    """{object file: [headers and source it read]} from the last build's dependency log."""
    text = subprocess.run(["ninja", "-C", build, "-t", "deps"], capture_output=True, text=True,
                          check=True).stdout
    deps, current = {}, None
    for line in text.splitlines():
        if not line.startswith(" ") and line.endswith(")") and ": #deps" in line:
            target, status = line.split(": #deps", 1)
            current = [] if "(VALID)" in status else None
            if current is not None:
                deps[os.path.normpath(os.path.join(build, target))] = current
        elif line.strip() and current is not None:
            current.append(os.path.normpath(os.path.join(build, line.strip())))
    return deps


class Fingerprints:
    """Digests of the files a check read: the text of our own files, the size and time of the
    others (system headers, moc's outputs)."""

    def __init__(self, source_dir, build):
        self.source_dir = source_dir + os.sep
        self.build = os.path.realpath(build) + os.sep
        self.known = {}

    def of_file(self, path):
        if path not in self.known:
            real = os.path.realpath(path)
            try:
                if real.startswith(self.source_dir) and not real.startswith(self.build):
                    with open(real, "rb") as text:
                        self.known[path] = hashlib.sha256(text.read()).hexdigest()
                else:
                    stat = os.stat(real)
                    self.known[path] = f"{stat.st_mtime_ns}:{stat.st_size}"
            except OSError:
                self.known[path] = None
        return self.known[path]

    def of_check(self, common, entry, checks, read):
        digest = hashlib.sha256(common.encode())
        digest.update(f"\0{checks}\0{entry['directory']}\0{entry['command']}".encode())
        for path in [entry["file"]] + read:
            file_digest = self.of_file(path)
            if file_digest is None:
                return None
            digest.update(f"\0{path}\0{file_digest}".encode())
        return digest.hexdigest()


def tidy(build, entry, checks):
    command = ["clang-tidy", "-p", build, "--quiet", entry["file"]]
    if checks:
        command.insert(1, f"--checks={checks}")
    result = subprocess.run(command, capture_output=True, text=True)
    lines = (result.stdout + result.stderr).splitlines()
    return result.returncode, [line for line in lines if not NOISE.match(line.strip())]


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    build = os.path.abspath(sys.argv[1])
    jobs = int(sys.argv[2]) if len(sys.argv) > 2 else os.cpu_count()
    start = time.monotonic()
    source_dir = source_dir_of(build)
    with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as commands:
        entries = json.load(commands)
    with open(os.path.join(source_dir, ".clang-tidy"), encoding="utf-8") as config:
        version = subprocess.run(["clang-tidy", "--version"], capture_output=True, text=True,
                                 check=True).stdout
        common = version + config.read()

    chosen = []
    seen = set()
    for entry in entries:
        # A file built into several targets is checked once, as clang-tidy -p takes it.
        if entry["file"] in seen:
            continue
        seen.add(entry["file"])
        relative = os.path.relpath(os.path.realpath(entry["file"]), source_dir)
        if LAYERS.match(relative):
            chosen.append((entry, None))
        elif TESTS.match(relative):
            chosen.append((entry, TEST_CHECKS))

    cache_path = os.path.join(build, CACHE)
    try:
        with open(cache_path, encoding="utf-8") as cache_file:
            clean = json.load(cache_file)
    except (OSError, ValueError):
        clean = {}
    deps = build_deps(build)
    prints = Fingerprints(source_dir, build)
    todo = []
    for entry, checks in chosen:
        read = deps.get(object_of(entry))
        key = prints.of_check(common, entry, checks, read) if read is not None else None
        if key is None or clean.get(entry["file"]) != key:
            todo.append((entry, checks, key))

    status = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        results = pool.map(lambda job: (job, tidy(build, job[0], job[1])), todo)
        for (entry, _, key), (code, output) in results:
            if output:
                print("\n".join(output), flush=True)
            if code == 0 and key is not None:
                clean[entry["file"]] = key
            else:
                clean.pop(entry["file"], None)
            status = status or code
    kept = {entry["file"] for entry, _ in chosen}
    clean = {file: key for file, key in clean.items() if file in kept}
    with open(cache_path + ".new", "w", encoding="utf-8") as cache_file:
        json.dump(clean, cache_file, indent=0, sort_keys=True)
    os.replace(cache_path + ".new", cache_path)

    verdict = "clean" if status == 0 else "findings"
    print(f"run-tidy: {verdict} in {time.monotonic() - start:.0f} s at -j {jobs}: "
          f"{len(todo)} of {len(chosen)} files checked, the others unchanged since they came "
          f"out clean")
    return 1 if status else 0


if __name__ == "__main__":
    sys.exit(main())
