#!/usr/bin/env bash
# The browser test: the site of build-web/site/ in Debian's Chromium (headless, driven
# by playwright-core from npm, kept in build-web/npm) against the native capture of the
# same datafile (build/bin/vesper-capture --no-video): the whole show's frame log and
# sound in virtual time, then the page's behaviours (tools/web/browser_test.mjs).
# usage: browser_check.sh [FROM TO]...   (parts of the show instead of the whole)
#        browser_check.sh --install-only  (only install playwright-core)
# Run from the top of the checkout after ./vesper.sh has built build/ and build-web/.
set -euo pipefail
playwright_version=1.66.0
check=build-web/check
mkdir -p "$check"

if [ ! -f build-web/npm/node_modules/playwright-core/package.json ]; then
  if ! command -v npm >/dev/null 2>&1; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq npm >/dev/null
  fi
  mkdir -p build-web/npm
  npm install --no-audit --no-fund --silent --prefix build-web/npm "playwright-core@$playwright_version" >/dev/null
fi

[ "${1:-}" = --install-only ] && exit 0

# The native capture of the whole show or of each part, and the CRC-32 of its sound.
sound_crc() {
  python3 -c 'import sys, zlib; data = open(sys.argv[1], "rb").read(); print("%08x" % zlib.crc32(data[44:]))' "$1"
}
capture() {  # log wav [capture options]
  local log=$1 wav=$2
  shift 2
  (cd build && bin/vesper-capture --no-video --log "$log" --wav "$wav" "$@" >"$log.out" 2>&1) ||
    { cat "$log.out" >&2; return 1; }
}
native=$PWD/$check/native.csv
crcs=()
if [ $# -eq 0 ]; then
  capture "$native" "$PWD/$check/native.wav"
  crcs+=("$(sound_crc "$check/native.wav")")
else
  args=("$@")
  for ((i = 0; i + 1 < ${#args[@]}; i += 2)); do
    from=${args[i]} to=${args[i + 1]}
    capture "${native%.csv}-$from-$to.csv" "$PWD/$check/native-$from-$to.wav" --from "$from" --to "$to"
    crcs+=("$(sound_crc "$check/native-$from-$to.wav")")
  done
fi
rm -f "$check"/native*.wav
VESPER_PLAYWRIGHT=$PWD/build-web/npm/node_modules/playwright-core \
  exec node tools/web/browser_test.mjs build-web/site "$native" "$(IFS=,; echo "${crcs[*]}")" "$@"
