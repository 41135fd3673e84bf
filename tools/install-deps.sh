#!/usr/bin/env bash
# Installs the Debian packages Varnock needs to build, test and run; only the missing ones.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev clang-format clang-tidy
  libgtest-dev libgmock-dev libbenchmark-dev
  librtmidi-dev libjack-jackd2-dev jackd2 libsqlite3-dev libsndfile1-dev librtaudio-dev
  qt6-base-dev qt6-base-dev-tools libgl-dev
  fonts-dejavu-core python3 python3-mido midicsv xvfb xauth man-db
  lintian desktop-file-utils appstream file shared-mime-info libxml2-utils
  qemu-system-x86 linux-image-amd64 initramfs-tools alsa-utils libasound2-dev python3-rtmidi
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
if [ "$(id -u)" -ne 0 ]; then
  # A Debian installed with a root password has no sudo.
  if ! command -v sudo >/dev/null; then
    echo "$0: missing packages and no sudo; as root run: apt-get install ${missing[*]}" >&2
    exit 1
  fi
  sudo=(sudo)
fi
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
