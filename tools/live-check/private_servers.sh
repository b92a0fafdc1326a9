# Sourced by the live-check's scripts: a private virtual display (Xvfb) and a private
# PulseAudio server with a null sink "vesper", both on local sockets in a folder of
# the run. The caller sets `work` (the run's folder) and keeps `pids` (an array of the
# processes to stop at its end); the servers are added to it.
#   start_private_display [WxH] DISPLAY names it afterwards; display_pid is its process
#   start_private_sound [held]  PULSE_SERVER names it afterwards (held: only PULSE_CONTROL, the
#                               checks' own socket, until open_private_sound); sound_pid is its process
#   stop_private_sound          SIGKILL, as a crash would end it
#   stop_processes              stops every process in pids and waits for each
# Each prints what went wrong and returns 1 when its server does not come up.

start_private_display() {
  # 400 x 300 unless told, so the show's window is 320 x 240 and a probe reads every pixel back.
  local size=${1:-400x300}
  exec 3>"$work/display"
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
  display_pid=$!
  pids+=("$display_pid")
  exec 3>&-
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] || { echo "Xvfb did not start:" >&2; cat "$work/xvfb.log" >&2; return 1; }
  export DISPLAY=:$(head -n1 "$work/display")
}

start_private_sound() {  # [held]
  mkdir -p "$work/pulse" && chmod 700 "$work/pulse"
  rm -f "$work/pulse/native" "$work/pulse/control"
  # A session of its own and no D-Bus: what the server starts for D-Bus must not take
  # the caller along when the server is killed. The checks reach it on a socket of their
  # own ("control"); the show's socket ("native") opens in open_private_sound.
  env -u DISPLAY HOME=$work/pulse XDG_RUNTIME_DIR=$work/pulse PULSE_RUNTIME_PATH=$work/pulse PULSE_STATE_PATH=$work/pulse \
    DBUS_SESSION_BUS_ADDRESS=unix:path=$work/pulse/no-bus setsid pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no --log-target=stderr \
    -L "module-null-sink sink_name=vesper rate=44100 channels=2" \
    -L "module-native-protocol-unix socket=$work/pulse/control auth-anonymous=1" >>"$work/pulse.log" 2>&1 &
  sound_pid=$!
  pids+=("$sound_pid")
  export PULSE_CONTROL=unix:$work/pulse/control PULSE_COOKIE=$work/pulse/cookie
  for _ in $(seq 100); do [ -S "$work/pulse/control" ] && break; sleep 0.1; done
  [ -S "$work/pulse/control" ] || { echo "PulseAudio did not start:" >&2; tail -5 "$work/pulse.log" >&2; return 1; }
  [ "${1:-}" = held ] || open_private_sound
}

# The server answers on the show's socket from here on (PULSE_SERVER names it).
open_private_sound() {
  PULSE_SERVER=$PULSE_CONTROL pactl load-module module-native-protocol-unix \
    socket="$work/pulse/native" auth-anonymous=1 >/dev/null ||
    { echo "PulseAudio did not open its socket:" >&2; tail -5 "$work/pulse.log" >&2; return 1; }
  export PULSE_SERVER=unix:$work/pulse/native
  [ -S "$work/pulse/native" ] || { echo "PulseAudio did not open its socket" >&2; return 1; }
}

stop_private_sound() {
  kill -KILL "$sound_pid" 2>/dev/null || true
  wait "$sound_pid" 2>/dev/null || true
}

stop_processes() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  pids=()
}
