#!/usr/bin/env bash
# Installs what is missing, checks the include layers and the formatting, builds
# everything, runs clang-tidy and the whole test suite.
set -euo pipefail
cd "$(dirname "$0")"

tools/install-deps.sh
tools/check-layers.py
git ls-files -z '*.h' '*.cpp' | xargs -0 clang-format --dry-run --Werror

build_dir=${VARNOCK_BUILD_DIR:-build}
cmake_args=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARNOCK_BENCH=ON)
[ -n "${CI:-}" ] && cmake_args+=(-DVARNOCK_WERROR=ON)

cmake -S . -B "$build_dir" "${cmake_args[@]}"
cmake --build "$build_dir" -j "$(nproc)"
# After the build: the Qt Test programs include moc's output, and the check
# of a file is skipped when nothing it reads changed since it came out clean.
tools/run-tidy.py "$build_dir"
ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)" --timeout 600 -LE 'jack|alsa' 2>&1 |
  tee "$build_dir/ctest.log"
# The end-to-end tests over real JACK servers, each on a server of its own,
# side by side as far as the servers go (tests/support/JackServer.cpp), each
# run once: a crash or a failure counts.
ctest --test-dir "$build_dir" --output-on-failure -j 6 --timeout 600 -L jack 2>&1 |
  tee "$build_dir/ctest-jack.log"
# The ALSA sequencer and the kernel's MIDI drivers: each test program runs in
# one boot of a virtual machine (tools/alsa-vm.sh), one machine at a time.
# Only those whose programs or scripts changed since they last passed; CI and
# a fresh build folder run them all.
tools/run-changed-tests.py "$build_dir" alsa --output-on-failure --timeout 900 2>&1 |
  tee "$build_dir/ctest-alsa.log"

# Fuzz stage: every fuzz_* target with the sanitizers, a minute each in CI,
# a short run otherwise (VARNOCK_FUZZ_SECONDS overrides both).
fuzz_seconds=10
[ -n "${CI:-}" ] && fuzz_seconds=60
tools/run-fuzz.sh "${VARNOCK_FUZZ_SECONDS:-$fuzz_seconds}"

# The suite's count again, so that it closes the output after the fuzz logs.
passed=0
failed=0
unchanged=$(sed -n -E 's/^run-changed-tests: ([0-9]+) not run.*/\1/p' "$build_dir/ctest-alsa.log")
for log in "$build_dir/ctest.log" "$build_dir/ctest-jack.log" "$build_dir/ctest-alsa.log"; do
  summary=$(grep -E '^[0-9]+% tests passed' "$log" | tail -n 1) || continue
  total=${summary##*out of }
  bad=$(sed -E 's/.*passed, ([0-9]+) tests failed.*/\1/' <<<"$summary")
  passed=$((passed + total - bad))
  failed=$((failed + bad))
done
echo "ctest: $passed passed, $failed failed${unchanged:+, $unchanged skipped}"
