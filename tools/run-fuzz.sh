#!/usr/bin/env bash
# Builds every libFuzzer target (the executables named fuzz_*) with clang,
# AddressSanitizer and UndefinedBehaviorSanitizer in its own build folder, and
# runs them side by side for SECONDS each (default 10), seeded from the shared
# test data when it is there. Fails when any of them finds a crash, a leak, a
# hang or an allocation beyond the limit; the input that did it is kept in
# BUILD/fuzz-artifacts/<target>/. A target may bring its own libFuzzer flags,
# one a line in tests/fuzz/<target>.options, and its own seeds in
# tests/fuzz/seeds/<target>/, which then replace the shared test data.
#
#   tools/run-fuzz.sh [SECONDS]
#   VARNOCK_FUZZ_BUILD_DIR (default build-fuzz), VARNOCK_FUZZ_SEEDS (default
#   ../shared/testdata beside the checkout)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-10}
build_dir=${VARNOCK_FUZZ_BUILD_DIR:-build-fuzz}
seeds=${VARNOCK_FUZZ_SEEDS:-$(cd .. && pwd)/shared/testdata}

CC=clang CXX=clang++ cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVARNOCK_FUZZ=ON -DVARNOCK_BENCH=OFF >/dev/null

mapfile -t targets < <(ninja -C "$build_dir" -t targets all |
  sed -n 's/^\(fuzz_[A-Za-z0-9_]*\): phony$/\1/p' | sort -u)
if [ ${#targets[@]} -eq 0 ]; then
  echo "run-fuzz: no fuzz_* targets found" >&2
  exit 1
fi
cmake --build "$build_dir" -j "$(nproc)" --target "${targets[@]}"

seed_dirs=()
if [ -d "$seeds" ]; then
  seed_dirs=("$seeds")
else
  echo "run-fuzz: no seeds at $seeds, starting from empty corpora"
fi

# The targets' scratch files; a target ended by a crash or a kill cannot
# clean up after itself.
export TMPDIR="$(realpath -m "$build_dir")/fuzz-tmp"
rm -rf "$TMPDIR"
mkdir -p "$TMPDIR"
trap 'rm -rf "$TMPDIR"' EXIT

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}

declare -A pids
for t in "${targets[@]}"; do
  binary=$(find "$build_dir" -type f -name "$t" -perm -u+x | head -n 1)
  corpus="$build_dir/fuzz-corpus/$t"
  artifacts="$build_dir/fuzz-artifacts/$t"
  mkdir -p "$corpus" "$artifacts"
  flags=()
  if [ -f "tests/fuzz/$t.options" ]; then
    mapfile -t flags < <(grep -v '^[[:space:]]*$' "tests/fuzz/$t.options")
  fi
  target_seeds=("${seed_dirs[@]}")
  if [ -d "tests/fuzz/seeds/$t" ]; then
    target_seeds=("tests/fuzz/seeds/$t")
  fi
  # The fresh corpus comes first: libFuzzer writes only into the first folder,
  # so the seeds stay untouched.
  "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=256 \
    -print_final_stats=1 -artifact_prefix="$artifacts/" "${flags[@]}" "$corpus" \
    "${target_seeds[@]}" >"$build_dir/$t.log" 2>&1 &
  pids[$t]=$!
done

failed=0
for t in "${targets[@]}"; do
  if wait "${pids[$t]}"; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build_dir/$t.log")
    echo "run-fuzz: $t ok (${runs:-?} runs in ${seconds} s)"
  else
    failed=1
    echo "run-fuzz: $t FAILED; the end of its log ($build_dir/$t.log):" >&2
    tail -n 40 "$build_dir/$t.log" >&2
  fi
done
exit $failed
