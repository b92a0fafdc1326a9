#!/usr/bin/env bash
# The show built with ThreadSanitizer (build-tsan/), played for SECONDS on a private
# Xvfb and PulseAudio server as the live-check's, then stopped with SIGTERM.
#   tools/live-check/tsan_run.sh [SECONDS]
# Exit status 0 when the show ended with status 0 and ThreadSanitizer reported nothing.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
seconds=${1:-20}
[ -x "$root/build-tsan/bin/vesper" ] || { echo "tsan-run: build-tsan/bin/vesper is missing" >&2; exit 1; }
[ -f "$root/build/Vesper.dat" ] || { echo "tsan-run: no build/Vesper.dat; build first" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/vesper-tsan-run.XXXXXX")
pids=()
# shellcheck source=private_servers.sh
. "$root/tools/live-check/private_servers.sh"
finish() {
  stop_processes
  rm -rf "$work"
}
trap finish EXIT
start_private_display || exit 1
start_private_sound || exit 1
mkdir -p "$work/run"
cp "$root/build/Vesper.dat" "$work/run/"
status=0
# SDL's own software renderer: Mesa's GL driver is not built with ThreadSanitizer, which
# would report its inner threads' work, not the show's.
(cd "$work/run" && exec env SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0 \
  TSAN_OPTIONS="exitcode=66 second_deadlock_stack=1" "$root/build-tsan/bin/vesper" --window --log live.csv) \
  >"$work/vesper.out" 2>"$work/vesper.err" &
show=$!
sleep "$seconds"
kill -TERM "$show" 2>/dev/null || true
wait "$show" || status=$?
reports=$(grep -c 'WARNING: ThreadSanitizer' "$work/vesper.err" || true)
frames=$(($(wc -l <"$work/run/live.csv") - 1))
echo "tsan-run: $seconds s of the show under ThreadSanitizer, $frames frames presented; status $status, $reports reports"
[ "$reports" -eq 0 ] || grep -A30 'WARNING: ThreadSanitizer' "$work/vesper.err" | head -80
[ "$status" -eq 0 ] && [ "$reports" -eq 0 ]
