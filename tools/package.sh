#!/usr/bin/env bash
# Builds the Debian package varnock_<version>_<arch>.deb in the build folder
# (default build/): configures and builds a release tree when needed, then
# has CPack stage the install and dpkg-shlibdeps compute the dependencies.
#   tools/package.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
build_dir=${1:-build}
# The maintainer as Debian's own tools take it.
maintainer=()
[ -n "${DEBEMAIL:-}" ] && maintainer=(-DVARNOCK_MAINTAINER="${DEBFULLNAME:-$DEBEMAIL} <$DEBEMAIL>")
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${maintainer[@]}" >/dev/null
cmake --build "$build_dir" -j "$(nproc)"
(cd "$build_dir" && cpack -G DEB)
