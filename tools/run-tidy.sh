#!/usr/bin/env bash
# clang-tidy (.clang-tidy at the root) over our own sources, with the compile
# commands of a configured and built build folder; moc's and rcc's outputs in
# that folder stay out. The layers get every check; tests and benchmarks only
# the naming and braces checks, which takes more than a quarter off a clean run
# (each file costs seconds, most of them in the Qt and GoogleTest headers).
# Prints the findings and fails on any.
#   tools/run-tidy.sh BUILD_DIR [JOBS]     (JOBS: default all processors)
set -euo pipefail
build=$1
jobs=${2:-$(nproc)}
source_dir=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build/CMakeCache.txt")
log=$(mktemp)
trap 'rm -f "$log"' EXIT

start=$SECONDS
status=0
{
  run-clang-tidy -quiet -p "$build" -j "$jobs" "^$source_dir/(core|drivers|gui|programs)/" ||
    status=$?
  run-clang-tidy -quiet -p "$build" -j "$jobs" \
    -checks='-*,readability-identifier-naming,readability-braces-around-statements' \
    "^$source_dir/(tests|bench)/" || status=$?
} >"$log" 2>&1
sed -e 's/\x1b\[[0-9;]*m//g' -e '/^clang-tidy/d' -e '/warnings\? \(generated\|treated as errors\)\.$/d' "$log"
echo "run-tidy: $([ $status -eq 0 ] && echo clean || echo findings) in $((SECONDS - start)) s at -j $jobs"
exit $status
