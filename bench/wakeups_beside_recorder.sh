#!/usr/bin/env bash
# Wake-ups per second and CPU share of the whole running program beside the sound server's
# own recorder (parec at 20 ms fragments, through pipewire-pulse on PipeWire) recording the same
# monitor in the same seconds: the capture floor. Idle (nothing playing) and with a tone
# playing, for every skin at scale 0.5 and KAL and Punk Dog at 1.0, on PulseAudio and on
# PipeWire; then the time from launch to the window mapped, with a player running.
# Targets: idle wake-ups and CPU at most 2x the recorder's; with audio KAL at most 2x and
# every other skin at most 3x the recorder's CPU at 0.5, and at most 5 % of a core at 1.0;
# the window mapped within 250 ms.
#
#   bash bench/wakeups_beside_recorder.sh <build-dir> [seconds] [pulseaudio|pipewire ...]
#   bash bench/wakeups_beside_recorder.sh build/release 10 pulseaudio
BUILD_DIR="$1"
MEASURED_SECONDS="${2:-10}"
shift 2 2>/dev/null || shift $#
SERVERS=("$@")
[ ${#SERVERS[@]} -gt 0 ] || SERVERS=(pulseaudio pipewire)
if [ ${#SERVERS[@]} -gt 1 ]; then   # one sound server per run of the script
  for server in "${SERVERS[@]}"; do bash "${BASH_SOURCE[0]}" "$BUILD_DIR" "$MEASURED_SECONDS" "$server"; done
  exit 0
fi
SERVER="${SERVERS[0]}"
set -- "$BUILD_DIR/Orvelle" "$BUILD_DIR"
source "$(dirname "${BASH_SOURCE[0]}")/../tests/e2e/lib.sh"

SETTLE_SECONDS=4      # start-up and first layout are not part of the steady state
MAP_STARTS=5
CASES=("kal 0.5" "punkdog 0.5" "monstera 0.5" "cassette 0.5" "wuxia 0.5" "lostidol 0.5" "repairmouse 0.5"
       "kal 1.0" "punkdog 1.0")
SETTINGS="$WORK/home/.config/Sondrel/Sondrel.settings"
TICKS=$(getconf CLK_TCK)

# Context switches of every thread of a process so far (each one is the thread waking up).
wakeups_of() { cat /proc/"$1"/task/*/status 2>/dev/null | awk '/ctxt_switches/ { s += $2 } END { print s + 0 }'; }
cpu_ticks_of() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

# measure_beside <pid> <recorder pid...>: "wakeups/s cpu% wakeups/s cpu% ..." over the same seconds.
measure_beside() {
  local pids=("$@") before=() after=() pid
  for pid in "${pids[@]}"; do before+=("$(wakeups_of "$pid") $(cpu_ticks_of "$pid")"); done
  sleep "$MEASURED_SECONDS"
  for pid in "${pids[@]}"; do after+=("$(wakeups_of "$pid") $(cpu_ticks_of "$pid")"); done
  local i
  for i in "${!pids[@]}"; do
    awk -v b="${before[$i]}" -v a="${after[$i]}" -v s="$MEASURED_SECONDS" -v hz="$TICKS" 'BEGIN {
      split(b, x, " "); split(a, y, " ");
      printf "%.0f %.2f ", (y[1] - x[1]) / s, 100 * (y[2] - x[2]) / hz / s }'
  done
  echo
}

# Starts the program with a skin at a scale (through the settings file a user's rescale writes).
start_at() {
  make_app_folders
  mkdir -p "$(dirname "$SETTINGS")"
  printf '<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES>\n  <VALUE name="skinScale.%s" val="%s"/>\n</PROPERTIES>\n' \
    "$1" "$2" >"$SETTINGS"
  start_app --try-skin="$1" >/dev/null
}

report_round() {   # report_round <server> <audio: idle|tone> <recorders...>
  local server=$1 audio=$2; shift 2
  local recorders=("$@") entry skin scale figures
  for entry in "${CASES[@]}"; do
    read -r skin scale <<<"$entry"
    start_at "$skin" "$scale"
    sleep "$SETTLE_SECONDS"
    read -r -a figures < <(measure_beside "$APP_PID" "${recorders[@]}")
    awk -v server="$server" -v audio="$audio" -v skin="$skin" -v scale="$scale" \
        -v w="${figures[0]}" -v c="${figures[1]}" -v rw="${figures[2]}" -v rc="${figures[3]}" 'BEGIN {
      limit = (audio == "idle" || skin == "kal") ? 2 : 3
      verdict = (scale == "1.0") ? (c <= 5 ? "met" : "MISSED") : (c <= limit * rc ? "met" : "MISSED")
      printf "%-10s %-5s %-12s %s  wake-ups %5d/s (recorder %4d/s, %.1fx)  CPU %5.2f %% (recorder %.2f %%, %.1fx) [%s]\n",
             server, audio, skin, scale, w, rw, (rw > 0 ? w / rw : 0), c, rc, (rc > 0 ? c / rc : 0), verdict }'
    quit_app >/dev/null
  done
}

# Launch to window mapped, a player at the server's default latency running.
report_map_time() {   # report_map_time <server>
  local server=$1 i started mapped times=()
  for i in $(seq 1 "$MAP_STARTS"); do
    make_app_folders
    started=$(date +%s%N)
    env -u XDG_CONFIG_HOME HOME="$WORK/home" XDG_RUNTIME_DIR="$APP_RUNTIME" "$APP" --try-skin=kal >>"$WORK/app.log" 2>&1 &
    APP_PID=$!
    until xdotool search --onlyvisible --pid "$APP_PID" >/dev/null 2>&1; do command sleep 0.005; done
    mapped=$(date +%s%N)
    times+=($(((mapped - started) / 1000000)))
    kill "$APP_PID"
    wait "$APP_PID" 2>/dev/null || true
  done
  printf '%s\n' "${times[@]}" | sort -n | awk -v server="$server" '{ t[NR] = $1 } END {
    m = t[int((NR + 1) / 2)]
    printf "%-10s launch to window mapped: median %d ms (%d..%d ms over %d starts) [target 250 ms: %s]\n",
           server, m, t[1], t[NR], NR, (m <= 250 ? "met" : "MISSED") }'
}

start_x
echo "load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"
if [ "$SERVER" = pipewire ]; then start_pipewire; else start_pulse; fi
parec --latency-msec=20 -d "$SINK.monitor" >/dev/null &
RECORDER=$!
PIDS+=("$RECORDER")
report_round "$SERVER" idle "$RECORDER"
sox -n -r 48000 -c 2 -b 16 "$WORK/tone.wav" synth 30 sine 330 vol 0.4
(while true; do paplay -d "$SINK" "$WORK/tone.wav" 2>/dev/null; done) &
PLAYER=$!
report_round "$SERVER" tone "$RECORDER"
report_map_time "$SERVER"
kill "$PLAYER" 2>/dev/null || true
echo "load average at end: $(cut -d' ' -f1-3 /proc/loadavg)"
