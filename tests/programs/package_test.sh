#!/usr/bin/env bash
# Builds the Debian package from the build tree, unpacks it into a scratch
# root and checks it as a user's system would see it: the file list, lintian,
# the menu entry and the AppStream metainfo, and that the unpacked program
# starts offscreen with its help document where it looks for it.
#   package_test.sh BUILD_DIR CPACK
set -euo pipefail
build=$1
cpack=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

for tool in lintian desktop-file-validate appstreamcli update-mime-database xmllint; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed (tools/install-deps.sh installs it)"
    exit 77
  fi
done

"$cpack" -G DEB -B "$scratch/out" --config "$build/CPackConfig.cmake" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log"; exit 1; }
debs=("$scratch"/out/varnock_*_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "FAIL: no single varnock_<version>_<arch>.deb"; exit 1; }
deb=${debs[0]}
[ "$(basename "$deb")" = "varnock_$(dpkg-deb -f "$deb" Version)_$(dpkg --print-architecture).deb" ] ||
  fail "the package is named $(basename "$deb")"

root=$scratch/root
dpkg -x "$deb" "$root"
# The files of an install, as the package has them too.
expected=$(cat "$(dirname "$0")/installed-files.txt")
# Other packaged documents (manual pages, completions) are checked where they are made.
actual=$(cd "$root" && find . \( -type f -o -type l \) | sed 's|^\./||' |
  grep -v -e '^usr/share/man/' -e '^usr/share/bash-completion/' | sort)
if [ "$actual" != "$expected" ]; then
  fail "the packaged files differ (< expected, > packaged):"
  diff <(echo "$expected") <(echo "$actual") || true
fi
for size in 16 22 24 32 48 64 128 256; do
  icon=$root/usr/share/icons/hicolor/${size}x$size/apps/varnock.png
  file "$icon" | grep -q "PNG image data, $size x $size" || fail "the $size pixel icon is $(file -b "$icon")"
done
svg=$root/usr/share/icons/hicolor/scalable/apps/varnock.svg
file "$svg" | grep -q "SVG Scalable Vector Graphics image" || fail "the scalable icon is $(file -b "$svg")"
xmllint --noout "$svg" 2>/dev/null || fail "the scalable icon is not well-formed XML"

depends=$(dpkg-deb -f "$deb" Depends)
for library in libqt6widgets6 librtmidi6 libjack libc6 libstdc++6; do
  grep -q "$library" <<<"$depends" || fail "Depends lacks $library: $depends"
done
for field in Maintainer Description Section; do
  [ -n "$(dpkg-deb -f "$deb" "$field")" ] || fail "no $field field"
done
# No field stands in for a value the program does not have yet.
[ -z "$(dpkg-deb -f "$deb" Homepage)" ] || fail "a Homepage field: $(dpkg-deb -f "$deb" Homepage)"
metainfo=$root/usr/share/metainfo/varnock.metainfo.xml
! grep -q '<url' "$metainfo" || fail "the metainfo names a URL: $(grep '<url' "$metainfo")"
licence=GPL-3.0-or-later
grep -qx "License: $licence" "$root/usr/share/doc/varnock/copyright" || fail "the copyright file's licence is not $licence"
grep -q "<project_license>$licence</project_license>" "$metainfo" || fail "the metainfo's licence is not $licence"
grep -q '<id>org.example.varnock</id>' "$metainfo" || fail "the AppStream id changed: $(grep '<id>' "$metainfo")"

lintian_out=$(lintian --display-info --tag-display-limit 0 "$deb" 2>&1 | grep -v 'running with root privileges' || true)
if grep -qE '^(E|W):' <<<"$lintian_out"; then
  fail "lintian reports errors or warnings:"
  grep -E '^(E|W):' <<<"$lintian_out"
fi
# Debian's hardening flags and strip leave none of these.
unhardened=$(grep -E 'hardening-|binary-has-unneeded-section' <<<"$lintian_out" || true)
[ -z "$unhardened" ] || fail "lintian finds the build unhardened:"$'\n'"$unhardened"
# No private shared library, so nothing for the maintainer scripts to do.
for tag in maintscript-calls-ldconfig shared-library-lacks-prerequisites; do
  if grep -q "$tag" <<<"$lintian_out"; then
    fail "lintian: $(grep "$tag" <<<"$lintian_out" | head -1)"
  fi
done
dpkg-deb -e "$deb" "$scratch/control"
for script in preinst postinst prerm postrm triggers; do
  [ ! -e "$scratch/control/$script" ] || fail "the package has a $script"
done
desktop-file-validate "$root/usr/share/applications/varnock.desktop" || fail "desktop-file-validate"
grep -qx 'Exec=/usr/bin/varnock %f' "$root/usr/share/applications/varnock.desktop" ||
  fail "the menu entry does not hand the file to /usr/bin/varnock"
appstreamcli validate --no-net "$root/usr/share/metainfo/varnock.metainfo.xml" >"$scratch/appstream.log" 2>&1 ||
  { fail "appstreamcli validate:"; cat "$scratch/appstream.log"; }

# A file manager finds the types through the database built from the package's XML.
mime=$scratch/mime
mkdir -p "$mime/packages"
cp "$root/usr/share/mime/packages/varnock.xml" "$mime/packages/"
update-mime-database "$mime" >/dev/null 2>&1 || fail "update-mime-database rejects varnock.xml"
for glob in 'audio/x-syx:\*\.syx' 'audio/midi:\*\.mid'; do
  grep -q ":$glob\$" "$mime/globs2" 2>/dev/null || fail "no MIME glob $glob"
done

# The unpacked program runs from its own tree, paints its main window
# offscreen and ends; the help document lies where it looks from bin/.
[ -f "$root/usr/bin/../share/varnock/QUILLAN.HLP" ] || fail "no help document beside bin/"
config=$scratch/config
mkdir -p "$config"
mkdir -m 700 "$scratch/runtime"
printf '[MIDI]\nMidiIn=0\nMidiOut=0\nSysExChannel=16\n' >"$config/QUILLAN.INI"
probe=$(cd "$scratch" && QT_QPA_PLATFORM=offscreen VARNOCK_CONFIG_DIR=$config \
  XDG_RUNTIME_DIR=$scratch/runtime VARNOCK_WIRE_TIMING=0 VARNOCK_STARTUP_PROBE=1 \
  timeout 20 "$root/usr/bin/varnock" 2>"$scratch/varnock.err") || true
grep -q '^shown ' <<<"$probe" || { fail "the unpacked varnock did not show its window:"; cat "$scratch/varnock.err"; }

[ $failures -eq 0 ] && echo "package ok: $(basename "$deb"), $(stat -c %s "$deb") bytes; Depends: $depends"
exit $((failures > 0))
