#!/usr/bin/env bash
# Pictures of the System, Patch, Timbre and Tone edit windows on the virtual D-10's
# factory data, at 100% and 200% screen scale, under Xvfb.
# Usage: tools/editor-screenshots.sh [output directory] (default: build/screenshots)
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${VARNOCK_BUILD_DIR:-build}
out=$(realpath -m "${1:-$build_dir/screenshots}")
mkdir -p "$out"
cmake --build "$build_dir" --target EditorScreenshots >/dev/null
shots="$build_dir/tests/gui/editors/EditorScreenshots"
for scale in 1 2; do
  QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=$scale \
    xvfb-run -a -s "-screen 0 1920x1200x24" "$shots" "$out" "-${scale}00"
done
ls "$out"/*.png
