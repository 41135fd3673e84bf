#!/usr/bin/env bash
# tools/alsa-vm.sh itself: a command's output, errors and exit status come
# back from the machine, and a machine that cannot run the command fails
# with the reason instead of passing. Usage: alsa_vm_test.sh HARNESS DIR
set -uo pipefail
harness=$1
dir=$2
failures=0
errors=$(mktemp)
trap 'rm -f "$errors"' EXIT
check() {
  if [ "$2" != "$3" ]; then
    echo "FAIL: $1: got '$2', wanted '$3'"
    failures=$((failures + 1))
  fi
}

out=$("$harness" --dir "$dir" -- sh -c 'echo "out $(cat /proc/asound/cards | wc -l)"; echo err >&2; exit 7' 2>"$errors")
check "status passed back" "$?" 7
check "output passed back, two sound cards" "$out" "out 4"
check "errors passed back" "$(head -n 1 "$errors")" err

"$harness" --dir "$dir" --modules "snd-seq-dummy no-such-module" -- true 2>"$errors"
check "a module that will not load fails the run" "$?" 1
grep -q "modprobe no-such-module failed" "$errors" ||
  { echo "FAIL: the reason is not told: $(cat "$errors")"; failures=$((failures + 1)); }
[ "$failures" -eq 0 ] && echo "alsa-vm: all checks passed"
exit $((failures > 0))
