#!/usr/bin/env bash
# Installs the build into a scratch DESTDIR as a Debian package would and checks
# the layout: the files, and programs that are stripped, need no RPATH and find
# every library they need.
#   install_test.sh BUILD_DIR CMAKE
set -euo pipefail
build=$1
cmake=$2
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

DESTDIR=$root "$cmake" --install "$build" --prefix /usr --strip >/dev/null
usr=$root/usr

# The files of an install, as the package has them too.
expected=$(cat "$(dirname "$0")/installed-files.txt")
# Manual pages and completions are checked where they are made.
actual=$(cd "$root" && find . \( -type f -o -type l \) | sed 's|^\./||' |
  grep -v -e '^usr/share/man/' -e '^usr/share/bash-completion/' | sort)
if [ "$actual" != "$expected" ]; then
  echo "FAIL: the installed files differ (< expected, > installed):"
  diff <(echo "$expected") <(echo "$actual")
  exit 1
fi

for program in varnock varnock-lib varnock-vd10; do
  binary=$usr/bin/$program
  runpath=$(readelf -d "$binary" | sed -n 's/.*(R\(UN\)\?PATH).*\[\(.*\)\]/\2/p')
  [ -z "$runpath" ] || fail "$program: RPATH is '$runpath'"
  if readelf -S "$binary" | grep -q '\.symtab\|\.debug_info'; then
    fail "$program is not stripped"
  fi
  if ldd "$binary" | grep -q 'not found'; then
    fail "$program misses a library: $(ldd "$binary" | grep 'not found')"
  fi
done
# The installed librarian runs.
"$usr/bin/varnock-lib" --help >/dev/null || fail "the installed varnock-lib does not run"
grep -qx 'Exec=/usr/bin/varnock %f' "$usr/share/applications/varnock.desktop" ||
  fail "the menu entry does not start /usr/bin/varnock"

[ $failures -eq 0 ] && echo "install layout ok"
exit $((failures > 0))
