#!/usr/bin/env bash
# Builds the Debian package of a build folder with cpack, checks it with lintian, unpacks it
# into a scratch root with dpkg -x and plays the unpacked show from a read-only folder.
# usage: check_package.sh BUILD_DIR   (a build folder whose every target is built)
set -euo pipefail
if [ $# -ne 1 ] || [ ! -f "$1/CPackConfig.cmake" ]; then
  echo "usage: check_package.sh BUILD_DIR (a configured and built folder)" >&2
  exit 1
fi
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)

rm -f "$build"/vesper_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
package=$(ls "$build"/vesper_*.deb)
echo "Package: $package"
dpkg-deb --field "$package" Depends
lintian --fail-on error "$package" 2>/dev/null

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
chmod 755 "$scratch"
dpkg -x "$package" "$scratch/root"
"$here/check_installed_show.sh" "$scratch/root/usr" 20
