#!/usr/bin/env bash
# CPU share of the running program showing Punk Dog at its first scale (0.5) for 30 s
# with audio playing, beside KAL measured the same way in the same run, on a private
# Xvfb display and a private PulseAudio server. Target: Punk Dog at most 5 % of one core.
#
#   bash bench/punkdog_cpu_share.sh <path-to-Orvelle> <build-dir> [seconds]
#   bash bench/punkdog_cpu_share.sh <build-dir> [seconds]          (as scripts/bench runs it)
if [ -d "${1:-}" ]; then
  set -- "$1/Orvelle" "$1" "${2:-30}"
fi
source "$(dirname "${BASH_SOURCE[0]}")/../tests/e2e/lib.sh"

SECONDS_MEASURED="${3:-30}"
SETTLE_SECONDS=5   # start-up and first layout are not part of the steady state
TICKS=$(getconf CLK_TCK)

start_x
start_pulse
sox -n -r 48000 -c 2 -b 16 "$WORK/tone.wav" synth 600 sine 330 vol 0.4
paplay -d "$SINK" "$WORK/tone.wav" &
PIDS+=($!)

# Percent of one core used by the program over the measured time.
cpu_share() {
  start_app --skin="$1" >/dev/null
  sleep "$SETTLE_SECONDS"
  local before after
  before=$(awk '{ print $14 + $15 }' "/proc/$APP_PID/stat")
  sleep "$SECONDS_MEASURED"
  after=$(awk '{ print $14 + $15 }' "/proc/$APP_PID/stat")
  kill "$APP_PID"; wait "$APP_PID" 2>/dev/null || true
  awk -v t=$(( after - before )) -v hz="$TICKS" -v s="$SECONDS_MEASURED" \
    'BEGIN { printf "%.2f", 100 * t / hz / s }'
}

kal=$(cpu_share kal)
dog=$(cpu_share punkdog)
awk -v k="$kal" -v d="$dog" -v s="$SECONDS_MEASURED" 'BEGIN {
  printf "CPU share over %d s at scale 0.5: KAL %.2f %%, Punk Dog %.2f %% of one core (%.2f x KAL) [target 5 %%: %s]\n",
         s, k, d, (k > 0 ? d / k : 0), (d <= 5 ? "met" : "MISSED")
}'
