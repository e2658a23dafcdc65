#!/usr/bin/env bash
# The running program, measured the way a user runs it: on a private X server and a private
# PulseAudio server with audio playing, KAL at scales 0.5 and 1.0.
#   - CPU time of the whole process over 30 s as a share of one core   (target <= 3 %)
#   - resident memory, the largest sample over those 30 s               (target <= 80 MB)
#   - time from process start to the first captured audio               (target <= 0.5 s)
# Each figure is printed with its ratio to the target.
#
#   bash bench/run_app_bench.sh <path-to-Orvelle> <build-dir> [seconds]
source "$(dirname "${BASH_SOURCE[0]}")/../tests/e2e/lib.sh"

MEASURED_SECONDS="${3:-30}"
SETTLE_SECONDS=3
STARTS=5
TICKS=$(getconf CLK_TCK)

start_x
start_pulse

sox -n -r 48000 -c 2 -b 16 "$WORK/tone.wav" synth 30 sine 330 vol 0.4
# play_tone <latency-msec or "default">: plays the tone over and over into the null sink.
play_tone() {
  local latency=()
  [ "$1" != default ] && latency=(--latency-msec="$1")
  (while true; do
     paplay "${latency[@]}" -d "$SINK" "$WORK/tone.wav" 2>/dev/null &
     echo $! >"$WORK/paplay.pid"
     wait $! || exit 0
   done) &
  PLAYER_PID=$!
  PIDS+=("$PLAYER_PID")
}
stop_tone() {
  kill "$PLAYER_PID" 2>/dev/null || true
  kill "$(cat "$WORK/paplay.pid")" 2>/dev/null || true
  wait "$PLAYER_PID" 2>/dev/null || true
}
play_tone 20

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$APP_PID/stat"; }
rss_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$APP_PID/status"; }

# measure <label>: CPU share and largest resident size of the running program.
measure() {
  sleep "$SETTLE_SECONDS"
  local before after peak=0 rss i
  before=$(cpu_ticks)
  for i in $(seq "$MEASURED_SECONDS"); do
    sleep 1
    rss=$(rss_kb)
    [ "$rss" -gt "$peak" ] && peak=$rss
  done
  after=$(cpu_ticks)
  awk -v label="$1" -v t=$((after - before)) -v hz="$TICKS" -v s="$MEASURED_SECONDS" -v kb="$peak" 'BEGIN {
    cpu = 100 * t / hz / s; mb = kb / 1024
    printf "%-28s CPU %5.2f %% of one core (%.2f x the 3 %% target)   RSS %6.1f MB (%.2f x the 80 MB target)\n",
           label, cpu, cpu / 3, mb, mb / 80
  }'
}

start_app --skin=kal
wait_for_status "ALWAYS LISTENING"
measure "KAL, scale 0.5 (580 x 109)"

# To the top-left corner, then a grip drag to the full design size.
read_geometry
drag $((WX + 25)) $((WY + 50)) 25 50
read_geometry
drag $((WX + WW - 5)) $((WY + WH - 5)) $((WX + WW - 5 + 600)) $((WY + WH - 5)) 16
read_geometry
[ "$WW" = 1160 ] || fail "could not rescale to 1.0 (width $WW)"
measure "KAL, scale 1.0 (1160 x 218)"
quit_app

# Time to the first captured audio: the capture-format line is written when the first
# captured block arrives. Lines are stamped as they leave the program.
first_audio() {   # first_audio <label> <starts>
  local run stamped start_ns first_ns
  : >"$WORK/first-audio-ms"
  for run in $(seq "$2"); do
    stamped="$WORK/stderr-$run.log"
    start_ns=$(date +%s%N)
    mkdir -p "$WORK/runtime"; chmod 700 "$WORK/runtime"
    env -u XDG_CONFIG_HOME HOME="$WORK/home" XDG_RUNTIME_DIR="$WORK/runtime" "$APP" --skin=kal 2>&1 >/dev/null |
      while IFS= read -r line; do printf '%s %s\n' "$(date +%s%N)" "$line"; done >"$stamped" &
    wait_until 10 "the first captured audio" grep -q 'Sondrel capture format' "$stamped"
    first_ns=$(awk '/Sondrel capture format/ { print $1; exit }' "$stamped")
    echo $(((first_ns - start_ns) / 1000000)) >>"$WORK/first-audio-ms"
    APP_PID=$(pgrep -n -f "^$APP --skin=kal" || true)
    PIDS+=("$APP_PID")
    find_window
    quit_app
  done
  sort -n "$WORK/first-audio-ms" | awk -v n="$2" -v label="$1" '{ v[NR] = $1 } END {
    printf "%-28s median %d ms, slowest %d ms over %d starts (%.2f x the 500 ms target)\n",
           label, v[int((n + 1) / 2)], v[n], n, v[n] / 500
  }'
}

first_audio "first captured audio" "$STARTS"

# The same with a player that leaves PulseAudio's default two-second buffer: the null sink
# then mixes in large blocks and the monitor delivers its first block late.
stop_tone
play_tone default
sleep 1
first_audio "  (player at default latency)" 3
