#!/usr/bin/env bash
# CPU share and resident memory of the running program showing Repair Mouse (--try-skin)
# at its first scale (0.5) for 30 s with audio playing, beside KAL measured the same way in
# the same run, on a private Xvfb display and a private PulseAudio server.
# Targets: Repair Mouse at most 5 % of one core and at most 120 MB resident.
#
#   bash bench/repairmouse_cpu_share.sh <path-to-Orvelle> <build-dir> [seconds]
#   bash bench/repairmouse_cpu_share.sh <build-dir> [seconds]          (as scripts/bench runs it)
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

# measure <program arguments...>: sets CPU (percent of one core) and MB (largest resident
# size) of the running program over the measured time.
measure() {
  start_app "$@" >/dev/null
  sleep "$SETTLE_SECONDS"
  local before after peak=0 rss
  before=$(awk '{ print $14 + $15 }' "/proc/$APP_PID/stat")
  for _ in $(seq "$SECONDS_MEASURED"); do
    sleep 1
    rss=$(awk '/^VmRSS:/ { print $2 }' "/proc/$APP_PID/status")
    if [ "$rss" -gt "$peak" ]; then peak=$rss; fi
  done
  after=$(awk '{ print $14 + $15 }' "/proc/$APP_PID/stat")
  kill "$APP_PID"; wait "$APP_PID" 2>/dev/null || true
  CPU=$(awk -v t=$(( after - before )) -v hz="$TICKS" -v s="$SECONDS_MEASURED" 'BEGIN { printf "%.2f", 100 * t / hz / s }')
  MB=$(awk -v kb="$peak" 'BEGIN { printf "%.1f", kb / 1024 }')
}

measure --skin=kal
kal_cpu=$CPU kal_mb=$MB
measure --try-skin=repairmouse
mouse_cpu=$CPU mouse_mb=$MB
awk -v kc="$kal_cpu" -v km="$kal_mb" -v mc="$mouse_cpu" -v mm="$mouse_mb" -v s="$SECONDS_MEASURED" 'BEGIN {
  printf "Over %d s at scale 0.5: KAL %.2f %% of one core, %.1f MB; Repair Mouse %.2f %% (%.2f x KAL) [target 5 %%: %s], %.1f MB (%.2f x KAL) [target 120 MB: %s]\n",
         s, kc, km, mc, (kc > 0 ? mc / kc : 0), (mc <= 5 ? "met" : "MISSED"), mm, (km > 0 ? mm / km : 0), (mm <= 120 ? "met" : "MISSED")
}'
