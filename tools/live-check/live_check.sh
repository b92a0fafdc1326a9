#!/usr/bin/env bash
# Plays the live show from start to end as a viewer would, and measures it from outside.
#   ./vesper.sh live-check [SECONDS] [--load N] [--cores N] [--screen WxH] [--full-screen]
# A private virtual display (Xvfb) and a private PulseAudio server with a null sink,
# both on local sockets in a folder of this run and stopped at its end. The show plays
# in a window with --log; vesper-live-probe records the sink's monitor and the window
# with one clock. Printed: gaps in the recorded sound against the capture's WAV of the
# same datafile, the A/V offset of every flash (calibrated before and after the show on
# a program that flashes and clicks at once), frame intervals per scene, CPU share and
# peak memory, and the frames of each scene against the capture's.
# SECONDS: stop the show after this long (SIGTERM, as a viewer's window manager would);
# the whole show by default. --load N: N busy processes run beside the show.
# --cores N: everything of the check (servers, show, busy processes, probe) runs on the
# machine's first N cores only, as on a machine of N cores (taskset).
# --screen WxH: the virtual display's size (400x300 by default, where the window is
# 320 x 240; 1280x800 gives a 960 x 720 window). --full-screen: the show full screen.
# Exit status: 0 when the sound was heard and matches the capture, the show ended
# cleanly (status 0, no temporary file left) and the calibration was steady; 1
# otherwise; 2 on a usage error.
# Timings are printed, never judged here; the probe's figures are also kept as numbers,
# one "name value" a line, in build/live-check/summary.txt beside the frame log (see
# vesper-live-probe --help). VESPER_LIVE_CHECK_KEEP=1 keeps the run's folder
# (recordings, logs) and says where it is. The web-check plays the page instead of the
# show: VESPER_LIVE_CHECK_PLAYER is the command that plays (given --log FILE, it writes
# the live frame log and ends as the show does), VESPER_LIVE_CHECK_UNSCALED=1 reads the
# picture unscaled at the window's top left, VESPER_LIVE_CHECK_NAME names the check.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
bin=$root/build/bin
arguments=("$@")
seconds=0
load=0
cores=0
screen=400x300
window=(--window)
while [ $# -gt 0 ]; do
  case "$1" in
    --load) [ $# -ge 2 ] || { echo "live-check: --load needs a number" >&2; exit 2; }; load=$2; shift 2 ;;
    --cores) [ $# -ge 2 ] || { echo "live-check: --cores needs a number" >&2; exit 2; }; cores=$2; shift 2 ;;
    --screen) [ $# -ge 2 ] || { echo "live-check: --screen needs a size, e.g. 1280x800" >&2; exit 2; }; screen=$2; shift 2 ;;
    --full-screen) window=(); shift ;;
    --help|-h) awk 'NR > 1 && !/^#/ { exit } NR > 1 { sub(/^# ?/, ""); print }' "$0"; exit 0 ;;
    *) seconds=$1; shift ;;
  esac
done
case "$seconds$load$cores" in *[!0-9]*) echo "usage: ./vesper.sh live-check [SECONDS] [--load N] [--cores N] [--screen WxH] [--full-screen]" >&2; exit 2 ;; esac
if [ "$cores" -gt 0 ] && [ -z "${VESPER_LIVE_CHECK_PINNED:-}" ]; then
  available=$(nproc --all)
  [ "$cores" -le "$available" ] || { echo "live-check: --cores $cores, but this machine has $available" >&2; exit 2; }
  command -v taskset >/dev/null || { echo "live-check: --cores needs taskset (Debian package util-linux)" >&2; exit 1; }
  VESPER_LIVE_CHECK_PINNED=1 exec taskset -c "0-$((cores - 1))" "$0" "${arguments[@]}"
fi
case "$screen" in
  [1-9]*x[1-9]*) case "${screen%x*}${screen#*x}" in *[!0-9]*) screen=bad ;; esac ;;
  *) screen=bad ;;
esac
[ "$screen" != bad ] || { echo "live-check: --screen takes WIDTHxHEIGHT, e.g. 1280x800" >&2; exit 2; }
[ "${screen%x*}" -ge 320 ] && [ "${screen#*x}" -ge 200 ] || { echo "live-check: --screen must be at least 320x200" >&2; exit 2; }

for command in Xvfb pulseaudio; do
  command -v "$command" >/dev/null || { echo "live-check: $command is missing (Debian packages xvfb, pulseaudio)" >&2; exit 1; }
done
for tool in vesper vesper-capture vesper-pack vesper-live-probe; do
  [ -x "$bin/$tool" ] || { echo "live-check: $bin/$tool is missing; build first (./vesper.sh build)" >&2; exit 1; }
done
[ -f "$root/build/Vesper.dat" ] || { echo "live-check: no build/Vesper.dat; build first" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/vesper-live-check.XXXXXX")
pids=()
# shellcheck source=private_servers.sh
. "$root/tools/live-check/private_servers.sh"
finish() {
  stop_processes
  [ -n "${VESPER_LIVE_CHECK_KEEP:-}" ] && echo "live-check: kept $work" || rm -rf "$work"
}
trap finish EXIT
trap 'exit 1' INT TERM

player=("$bin/vesper" "${window[@]}")
[ -n "${VESPER_LIVE_CHECK_PLAYER:-}" ] && read -r -a player <<<"$VESPER_LIVE_CHECK_PLAYER"
probe_options=()
[ "${VESPER_LIVE_CHECK_UNSCALED:-0}" = 1 ] && probe_options+=(--unscaled)
started=$(date -u '+%Y-%m-%d %H:%M UTC')
loadavg=$(cut -d' ' -f1-3 /proc/loadavg)

# The capture's sound of the same datafile, in virtual time: what the viewer should hear.
echo "live-check: capturing the show's sound in virtual time ..."
capture_args=(--no-video --wav "$work/capture.wav" --log "$work/capture.csv")
[ "$seconds" -gt 0 ] && capture_args+=(--max-seconds $((seconds + 5)))
(cd "$root/build" && "$bin/vesper-capture" "${capture_args[@]}" >"$work/capture.out" 2>&1) ||
  { echo "live-check: the capture failed:" >&2; cat "$work/capture.out" >&2; exit 1; }
"$bin/vesper-pack" --extract "$root/build/Vesper.dat" "$work/data" >/dev/null

# A private display: 400 x 300 by default, so the show's window is 320 x 240 and the probe
# reads every pixel of the picture back at its own size; at other sizes it reads one
# screen pixel for each pixel of the picture, at the middle of where it was scaled to.
# And a private sound server with a null sink, on a socket of this run only.
start_private_display "$screen" || { echo "live-check: no private display" >&2; exit 1; }
start_private_sound || { echo "live-check: no private sound server" >&2; exit 1; }

# The probe's own offset: a flash and a click at the same instant, 23 times, once before the
# show and once after it. A reading whose flash-clicks spread over 3 ms is taken again (three
# tries); two readings more than 3 ms apart call for a third, and the two that agree count.
calibrations=0
calibrate() {  # sets reading to OFFSET SPREAD KEPT TOTAL of a steady reading; status 1 when none came
  local try dir
  for try in 1 2 3; do
    calibrations=$((calibrations + 1))
    dir=$work/calibration-$calibrations
    mkdir -p "$dir"
    "$bin/vesper-live-probe" record "$dir" vesper.monitor &
    probe=$!
    sleep 0.5
    "$bin/vesper-live-probe" flash-click 12.5 >"$dir/flash-click.out" 2>&1 || true
    sleep 0.3
    kill "$probe" && wait "$probe" || true
    reading=$("$bin/vesper-live-probe" calibrate "$dir" 2>&1) && return 0
    echo "live-check: calibration $calibrations unsteady (offset ms, spread ms, kept, flash-clicks: ${reading:-none}); again" >&2
  done
  reading=
  return 1
}
apart() { awk -v a="$1" -v b="$2" 'BEGIN { d = a - b; if (d < 0) d = -d; exit !(d > 3) }'; }
echo "live-check: calibrating the probe ..."
before=
calibrate && before=$reading
mkdir -p "$work/run"

busy=()
for _ in $(seq "$load"); do
  sh -c 'while :; do :; done' &
  busy+=($!)
  pids+=($!)
done

echo "live-check: playing the show$([ "$seconds" -gt 0 ] && echo " for $seconds s")$([ "$load" -gt 0 ] && echo " beside $load busy processes") ..."
"$bin/vesper-live-probe" record "$work/run" vesper.monitor "${probe_options[@]}" &
probe=$!
pids+=($probe)
sleep 0.5
temp_before=$(cd "$root/build" && ls -d temp.* 2>/dev/null | sort || true)
status=0
(
  cd "$root/build"
  if [ "$seconds" -gt 0 ]; then
    exec /usr/bin/time -f '%e %U %S %M' -o "$work/time.txt" timeout --preserve-status -s TERM "$seconds" \
      "${player[@]}" --log "$work/live.csv"
  fi
  exec /usr/bin/time -f '%e %U %S %M' -o "$work/time.txt" "${player[@]}" --log "$work/live.csv"
) >"$work/vesper.out" 2>"$work/vesper.err" || status=$?
temp_after=$(cd "$root/build" && ls -d temp.* 2>/dev/null | sort || true)
sleep 0.5
kill "$probe" && wait "$probe" || true
for pid in "${busy[@]}"; do kill "$pid" 2>/dev/null || true; done

echo "live-check: calibrating the probe again ..."
after=
calibrate && after=$reading
steady=0
calibration=-
first_label="before the show" second_label="after it"
if [ -n "$before" ] && [ -n "$after" ]; then
  set -- $before; first=$1; set -- $after; second=$1
  if apart "$first" "$second"; then
    third=
    calibrate && third=$reading
    set -- ${third:-x}; again=$1
    if [ -n "$third" ] && ! apart "$again" "$first"; then
      second_label="again after it (the first after it read $second)"; after=$third; second=$again
    elif [ -n "$third" ] && ! apart "$again" "$second"; then
      first_label="after it (before the show it read $first)"; second_label="again after it"
      before=$after; first=$second; after=$third; second=$again
    else
      first=
    fi
  fi
  if [ -n "$first" ]; then
    steady=1
    calibration=$(awk -v a="$first" -v b="$second" 'BEGIN { printf "%.2f", (a + b) / 2 }')
  fi
fi
set --
echo
echo "== ${VESPER_LIVE_CHECK_NAME:-Live check}: $([ "$seconds" -gt 0 ] && echo "the first $seconds s" || echo "the whole show"), load $load busy processes, $(nproc) cores, $started (load average before: $loadavg; after: $(cut -d' ' -f1-3 /proc/loadavg)); screen $screen, the show $([ ${#window[@]} -gt 0 ] && echo "in a window" || echo "full screen") =="
clean=1
describe() { set -- $1; echo "$1 ms (spread $2 ms, $3 of $4 flash-clicks kept)"; }
if [ "$steady" -eq 1 ]; then
  echo "probe calibration: $first_label $(describe "$before"), $second_label $(describe "$after"): $calibration ms taken off"
else
  echo "probe calibration: NOT STEADY (before: ${before:-no steady reading}; after: ${after:-no steady reading}; $calibrations tries); offsets uncorrected"
  clean=0
fi
if [ "$status" -ne 0 ]; then echo "show: ended with status $status"; clean=0; else echo "show: ended with status 0"; fi
if [ "$temp_before" != "$temp_after" ]; then echo "show: left temporary files behind: $temp_after"; clean=0; fi
grep -v '^$' "$work/vesper.err" | sed 's/^/show says: /' || true
# The probe reads where the log's clock starts from what the show said at its end, and
# writes its figures as numbers for this script beside the report for people.
log_start=$("$bin/vesper-live-probe" log-start "$work/vesper.err" 2>/dev/null) || log_start=
"$bin/vesper-live-probe" analyse "$work/run" "$calibration" "$work/live.csv" "$work/capture.wav" \
  "$work/data/music/Vesper.xm" $log_start --summary "$work/summary.txt" || true
figure() { awk -v name="$1" '$1 == name { print $2 }' "$work/summary.txt" 2>/dev/null; }
if [ -s "$work/time.txt" ]; then
  read -r wall user system peak <"$work/time.txt"
  awk -v w="$wall" -v u="$user" -v s="$system" -v m="$peak" 'BEGIN {
    printf "CPU: %.1f %% of one core on average (%.1f s user + %.1f s system over %.1f s); peak memory %.0f MB resident\n",
      100 * (u + s) / w, u, s, w, m / 1024 }'
fi
# The same drawing as the capture: the paced scenes frame by frame, the others at the same
# order, row and scene.
"$bin/vesper-live-probe" scenes "$work/live.csv" "$work/capture.csv" || true
mkdir -p "$root/build/live-check"
cp "$work/live.csv" "$root/build/live-check/live.csv" 2>/dev/null || true
echo "frame log: $root/build/live-check/live.csv"
if [ -s "$work/summary.txt" ]; then
  cp "$work/summary.txt" "$root/build/live-check/summary.txt"
  echo "the probe's figures as numbers: $root/build/live-check/summary.txt"
fi
[ "$(figure sound_heard)" = 1 ] && [ "$(figure sound_matches)" = 1 ] && [ "$clean" -eq 1 ]
