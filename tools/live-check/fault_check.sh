#!/usr/bin/env bash
# Plays the live show and takes its sound server or its display away, as a desktop's
# sound server that crashes or restarts, or a remote display that closes, would.
#   ./vesper.sh live-check --fault sound|display [--from ORDER] [--at SECONDS]
# A private Xvfb and a private PulseAudio server with a null sink, as the live-check's.
# The show plays in a window with --log, from ORDER (so that a short run reaches the
# end of the show), in a folder of its own.
#   sound    the sound server is killed SECONDS into the run (20) and started again 10 s
#            later. Checked: the show's order and row kept advancing at the music's rate
#            throughout (its frame log against the capture's), the sound came back and
#            matches the capture where the show's clock says, before the fault and after
#            (vesper-live-probe records both), the show said so and ended with status 0
#            at the end of the show, leaving nothing behind. ORDER: seven orders before the end
#            of the show by default.
#   display  the display server is killed SECONDS into the run (20). Checked: the show
#            ended with status 0 and "Lock FAILED" on standard error, without an abort,
#            its frame log flushed up to the fault with its closing lines, and neither
#            a temporary file nor its private folder left behind. ORDER: four orders before the end
#            of the show by default.
# Exit status: 0 when every check holds, 1 otherwise, 2 on a usage error.
# VESPER_LIVE_CHECK_KEEP=1 keeps the run's folder and says where it is.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
here=$root/tools/live-check
bin=${VESPER_FAULT_BIN:-$root/build/bin}
fault=
from=
at=20
back_after=10
while [ $# -gt 0 ]; do
  case "$1" in
    --fault) [ $# -ge 2 ] || { echo "fault-check: --fault needs sound or display" >&2; exit 2; }; fault=$2; shift 2 ;;
    --from) [ $# -ge 2 ] || { echo "fault-check: --from needs an order" >&2; exit 2; }; from=$2; shift 2 ;;
    --at) [ $# -ge 2 ] || { echo "fault-check: --at needs seconds" >&2; exit 2; }; at=$2; shift 2 ;;
    --help|-h) awk 'NR > 1 && !/^#/ { exit } NR > 1 { sub(/^# ?/, ""); print }' "$0"; exit 0 ;;
    *) echo "usage: ./vesper.sh live-check --fault sound|display [--from ORDER] [--at SECONDS]" >&2; exit 2 ;;
  esac
done
# The show's orders come from its table, through the probe.
orders=$("$bin/vesper-live-probe" show-orders) || { echo "fault-check: $bin/vesper-live-probe does not answer; build the show first" >&2; exit 1; }
end_order=$(awk '$1 == "end_order" { print $2 }' <<<"$orders")
last_order=$(awk '$1 == "last_order" { print $2 }' <<<"$orders")
case "$fault" in
  sound) from=${from:-$((end_order - 7))} ;;
  display) from=${from:-$((end_order - 4))} ;;
  *) echo "usage: ./vesper.sh live-check --fault sound|display [--from ORDER] [--at SECONDS]" >&2; exit 2 ;;
esac
case "$from$at" in *[!0-9]*) echo "fault-check: --from and --at take whole numbers" >&2; exit 2 ;; esac

for command in Xvfb pulseaudio python3; do
  command -v "$command" >/dev/null || { echo "fault-check: $command is missing (Debian packages xvfb, pulseaudio, python3)" >&2; exit 1; }
done
for tool in vesper vesper-capture vesper-live-probe; do
  [ -x "$bin/$tool" ] || { echo "fault-check: $bin/$tool is missing; build first (./vesper.sh build)" >&2; exit 1; }
done
[ -f "$root/build/Vesper.dat" ] || { echo "fault-check: no build/Vesper.dat; build first" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/vesper-fault-check.XXXXXX")
pids=()
# shellcheck source=private_servers.sh
. "$here/private_servers.sh"
finish() {
  stop_processes
  [ -n "${VESPER_LIVE_CHECK_KEEP:-}" ] && echo "fault-check: kept $work" || rm -rf "$work"
}
trap finish EXIT
trap 'exit 1' INT TERM

monotonic_ms() { python3 -c 'import time; print("%.0f" % (time.monotonic() * 1000))'; }
# A show that does not end by itself is stopped after seconds (SIGTERM, then SIGKILL).
watch_over() {  # pid, seconds
  (sleep "$2"; kill -TERM "$1" 2>/dev/null && sleep 5 && kill -KILL "$1" 2>/dev/null) >/dev/null 2>&1 &
  pids+=($!)
}
failures=0
check() {  # condition-status, message
  if [ "$1" -eq 0 ]; then echo "  ok: $2"; else echo "  FAILED: $2"; failures=$((failures + 1)); fi
}

# The capture of the same datafile, in virtual time: the pictures' times and the sound.
echo "fault-check: capturing the show in virtual time ..."
(cd "$root/build" && "$bin/vesper-capture" --no-video --wav "$work/capture.wav" --log "$work/capture.csv" \
  >"$work/capture.out" 2>&1) || { echo "fault-check: the capture failed:" >&2; cat "$work/capture.out" >&2; exit 1; }

start_private_display || exit 1
start_private_sound || exit 1
mkdir -p "$work/run" "$work/tmp"
started=$(date -u '+%Y-%m-%d %H:%M UTC')

if [ "$fault" = sound ]; then
  cp "$root/build/Vesper.dat" "$work/run/"
  mkdir -p "$work/before"
  "$bin/vesper-live-probe" record "$work/before" vesper.monitor >"$work/probe-before.out" 2>&1 &
  probe=$!
  pids+=("$probe")
  sleep 0.5
  echo "fault-check: playing the show from order $from; the sound server goes at $at s and comes back $back_after s later ..."
  (cd "$work/run" && exec "$bin/vesper" --window --from "$from" --log live.csv) >"$work/vesper.out" 2>"$work/vesper.err" &
  show=$!
  watch_over "$show" 180
  sleep "$at"
  fault_ms=$(monotonic_ms)
  stop_private_sound
  # The probe's recording ends with the server; its picture side is stopped here.
  kill "$probe" 2>/dev/null || true
  wait "$probe" 2>/dev/null || true
  # A null sink that nobody listens to renders two seconds at a time, and a stream that
  # comes meanwhile waits for the rest of them (a sound card paces itself from the
  # start). So the server starts 2.5 s early, a recorder of the checks' own paces it,
  # and the show's socket opens when it comes back, once the sink keeps that pace.
  sleep "$(awk -v s="$back_after" 'BEGIN { print (s > 2.5 ? s - 2.5 : 0) }')"
  start_private_sound held || exit 1
  PULSE_SERVER=$PULSE_CONTROL parec --latency-msec=10 -d vesper.monitor >/dev/null 2>&1 &
  pids+=("$!")
  sleep 2.2
  mkdir -p "$work/after"
  PULSE_SERVER=$PULSE_CONTROL "$bin/vesper-live-probe" record "$work/after" vesper.monitor >"$work/probe-after.out" 2>&1 &
  probe=$!
  pids+=("$probe")
  sleep 0.3
  # Read just before the socket opens: the clock's own start-up counts against the show.
  back_ms=$(monotonic_ms)
  open_private_sound || exit 1
  status=0
  wait "$show" || status=$?
  sleep 0.3
  kill "$probe" 2>/dev/null && wait "$probe" 2>/dev/null || true
else
  mkdir -p "$work/data"
  cp "$root/build/Vesper.dat" "$work/data/"
  echo "fault-check: playing the show from order $from; the display goes at $at s ..."
  (cd "$work/run" && unset XDG_RUNTIME_DIR && TMPDIR=$work/tmp exec \
    "$bin/vesper" --window --from "$from" --datafile "$work/data/Vesper.dat" --log live.csv) \
    >"$work/vesper.out" 2>"$work/vesper.err" &
  show=$!
  watch_over "$show" 120
  sleep "$at"
  fault_ms=$(monotonic_ms)
  kill -KILL "$display_pid"
  status=0
  wait "$show" || status=$?
fi

echo
echo "== Fault check: the $fault server taken away $at s into a run from order $from, $(nproc) cores, $started =="
grep -v '^$' "$work/vesper.err" | sed 's/^/show says: /' || true
check "$([ "$status" -eq 0 ]; echo $?)" "the show ended with status $status"
check "$(grep -q -e 'terminate called' -e 'Aborted' -e 'X connection to' "$work/vesper.err"; [ $? -ne 0 ]; echo $?)" \
  "no abort, no terminate and no exit of Xlib's own"
log_start=$("$bin/vesper-live-probe" log-start "$work/vesper.err" 2>/dev/null) || log_start=
check "$([ -n "$log_start" ] && grep -q 'paced frames' "$work/vesper.err"; echo $?)" "the frame log was closed and its closing lines said"
left=$(cd "$work/run" && ls -A | grep -v -x -e live.csv -e Vesper.dat || true)
check "$([ -z "$left" ]; echo $?)" "nothing left in the show's folder${left:+ (left: $(echo $left))}"

if [ "$fault" = sound ]; then
  check "$(grep -q 'the sound output stopped working; the music plays on without sound' "$work/vesper.err"; echo $?)" \
    "one line said the sound went away"
  check "$(grep -q 'the sound output stopped working 1 times and came back 1 times' "$work/vesper.err"; echo $?)" \
    "the log's last line counted the loss and the return"
  last_logged=$(awk -F, 'NR > 1 && $3 != "" { order = $3 } END { print order }' "$work/run/live.csv")
  check "$([ "${last_logged:-0}" -ge "$last_order" ]; echo $?)" "the show reached its end (last order ${last_logged:-none})"
  measured=0
  python3 "$here/fault_analysis.py" clock "$work/run/live.csv" "$work/capture.csv" \
    "$(awk -v a="$fault_ms" -v s="$log_start" 'BEGIN { printf "%.0f", a - s }')" \
    "$(awk -v a="$back_ms" -v s="$log_start" 'BEGIN { printf "%.0f", a - s }')" >"$work/clock.txt" || measured=$?
  sed 's/^/  /' "$work/clock.txt"
  check "$measured" "the show's clock"
  measured=0
  python3 "$here/fault_analysis.py" sound "$work/run/live.csv" "$log_start" "$work/capture.csv" "$work/capture.wav" \
    "$work/before" "$work/after" >"$work/sound.txt" || measured=$?
  sed 's/^/  /' "$work/sound.txt"
  check "$measured" "the sound, before the fault and after it came back"
  first=$(python3 "$here/fault_analysis.py" first-music "$work/after")
  came_back=$(awk -v f="$first" -v b="$back_ms" 'BEGIN { printf "%.0f", f - b }')
  check "$([ "$first" != -1 ] && [ "$came_back" -le 1000 ]; echo $?)" \
    "the music was heard again ${came_back} ms after the sound server answered again (at most 1000 ms)"
else
  check "$(grep -q '^\[Error\] Lock FAILED$' "$work/vesper.err"; echo $?)" "the display failure's message on standard error"
  last_ms=$(awk -F, 'NR > 1 { last = $8 } END { print last + 0 }' "$work/run/live.csv")
  fault_log_ms=$(awk -v a="$fault_ms" -v s="$log_start" 'BEGIN { printf "%.0f", a - s }')
  check "$([ $((fault_log_ms - last_ms)) -le 1000 ]; echo $?)" \
    "the frame log holds the frames up to the fault (the last presented at $last_ms ms, the fault at $fault_log_ms ms)"
  check "$([ -z "$(ls -A "$work/tmp")" ]; echo $?)" "the private folder of the temporary files was removed"
fi
[ "$failures" -eq 0 ] && echo "fault-check: all checks hold" || echo "fault-check: $failures checks failed"
[ "$failures" -eq 0 ]
