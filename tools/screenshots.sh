#!/usr/bin/env bash
# PNGs of the main window in each mode, the Setup dialog and the virtual D-10's
# panel, under Xvfb at 100% and 200% scale. Usage: tools/screenshots.sh [build dir] [out dir]
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
out=${2:-$build/screenshots}
program=$build/programs/varnock/varnock
[ -x "$program" ] || { echo "build $program first (cmake --build $build --target varnock)" >&2; exit 1; }
for tool in Xvfb xwininfo import; do
  command -v "$tool" >/dev/null || { echo "needs $tool (xvfb, x11-utils, imagemagick)" >&2; exit 1; }
done
mkdir -p "$out"

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1920x1400x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
work=$(mktemp -d)
trap 'kill $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT
export DISPLAY=$display
sleep 1

window_id() { xwininfo -root -tree | grep -F "\"$1\": (" | awk '{ print $1; exit }' || true; }

# shot NAME WINDOW-TITLE...: waits for each window and saves it as NAME-title.png
shot() {
  local name=$1; shift
  for title in "$@"; do
    local id=""
    for _ in $(seq 300); do
      id=$(window_id "$title")
      [ -n "$id" ] && break
      sleep 0.1
    done
    [ -n "$id" ] || { echo "no window \"$title\"" >&2; return 1; }
    sleep 0.7
    local file="$out/$name-$(echo "$title" | tr ' A-Z' '-a-z').png"
    import -window "$id" "$file"
    echo "$file"
  done
}

# run SCALE MODE INI: starts the program with a settings directory of its own
run() {
  local config=$work/config-$1-$2
  mkdir -p "$config" "$work/run"
  chmod 700 "$work/run"
  [ -n "$3" ] && printf '%b' "$3" > "$config/QUILLAN.INI"
  QT_SCALE_FACTOR=$1 VARNOCK_CONFIG_DIR=$config XDG_RUNTIME_DIR=$work/run \
    VARNOCK_VIRTUAL_MODE=$2 "$program" >/dev/null 2>&1 &
  echo $!
}

ini='[MIDI]\nSysExChannel=16\nMidiIn=0\nMidiOut=0\n'
for scale in 1 2; do
  pid=$(run "$scale" multi "$ini")
  shot "main-multi-$scale" "Varnock - System" "Virtual D-10"
  kill "$pid"; wait "$pid" 2>/dev/null || true
  pid=$(run "$scale" performance "$ini")
  shot "main-performance-$scale" "Varnock - Patch"
  kill "$pid"; wait "$pid" 2>/dev/null || true
  pid=$(run "$scale" first "")
  shot "first-start-$scale" "Setup"
  kill "$pid"; wait "$pid" 2>/dev/null || true
done
