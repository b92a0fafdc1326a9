#!/usr/bin/env bash
# The install as a user gets it: cmake --install into a scratch prefix gives every program with
# --version and a man page, the datafile, a menu entry and AppStream metadata that their
# validators pass, and an icon whose SVG draws the PNG's picture; the installed show plays from
# a read-only folder, also after the prefix has been moved.
# usage: install_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)

fail() {
  echo "install_test.sh: $*" >&2
  exit 1
}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
chmod 755 "$scratch"
prefix=$scratch/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null

for program in vesper vesper-capture vesper-pack make-content; do
  [ -x "$prefix/bin/$program" ] || fail "$program is not installed in $prefix/bin"
done
for program in "$prefix"/bin/*; do
  name=${program##*/}
  version=$("$program" --version) || fail "$name --version ended with status $?"
  [[ $version =~ ^$name\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "$name --version printed \"$version\""
  page=$prefix/share/man/man1/$name.1.gz
  [ -s "$page" ] || fail "no man page $page"
  zcat "$page" | grep -q "^\.TH \"\?${name^^}" || fail "$page is no man page of $name"
done
[ -s "$prefix/share/vesper/Vesper.dat" ] || fail "no datafile in $prefix/share/vesper"

desktop=("$prefix"/share/applications/*.desktop)
[ -f "${desktop[0]}" ] || fail "no desktop entry"
desktop-file-validate "${desktop[0]}" || fail "desktop-file-validate refuses ${desktop[0]}"
grep -q '^Exec=vesper$' "${desktop[0]}" || fail "the desktop entry does not run vesper"
metainfo=("$prefix"/share/metainfo/*.metainfo.xml)
appstreamcli validate --no-net "${metainfo[0]}" >"$scratch/appstream.txt" 2>&1 ||
  fail "appstreamcli validate refuses ${metainfo[0]}: $(cat "$scratch/appstream.txt")"
grep -q '<screenshot' "${metainfo[0]}" || fail "the AppStream metadata has no screenshot"

id=$(basename "${desktop[0]}" .desktop)
png=$prefix/share/icons/hicolor/256x256/apps/$id.png
svg=$prefix/share/icons/hicolor/scalable/apps/$id.svg
[ "$(identify -format '%w x %h %[opaque]' "$png" | tr A-Z a-z)" = "256 x 256 false" ] || fail "$png is not a 256 x 256 PNG with transparency"
rsvg-convert "$svg" -o "$scratch/from-svg.png" || fail "rsvg-convert cannot draw $svg"
difference=$(compare -metric RMSE "$png" "$scratch/from-svg.png" null: 2>&1 | sed 's/.*(\(.*\))/\1/') || true
awk -v d="$difference" 'BEGIN { exit !(d < 0.02) }' || fail "the SVG icon draws another picture than the PNG (RMSE $difference)"

"$source/tools/install-check/check_installed_show.sh" "$prefix" 5
mv "$prefix" "$scratch/moved"
"$source/tools/install-check/check_installed_show.sh" "$scratch/moved" 5
