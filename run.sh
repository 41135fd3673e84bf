#!/usr/bin/env bash
# Installs the missing Debian packages, builds the program and starts it.
# Arguments go to varnock.
set -euo pipefail
cd "$(dirname "$0")"

tools/install-deps.sh

build_dir=${VARNOCK_BUILD_DIR:-build}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build_dir" --target varnock -j "$(nproc)"
exec "$build_dir/programs/varnock/varnock" "$@"
