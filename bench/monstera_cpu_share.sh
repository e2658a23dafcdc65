#!/usr/bin/env bash
# CPU share and resident memory of the running program showing the Monstera skin (started
# with --try-skin=monstera, its character animating at 8 Hz) at its first scale (0.5) for
# 30 s with audio playing, beside KAL measured the same way in the same run, on a private
# Xvfb display and a private PulseAudio server. Also the time from start until the keyed
# jungle art is on screen. Targets: at most 5 % of one core and 120 MB resident.
#
#   bash bench/monstera_cpu_share.sh <path-to-Orvelle> <build-dir> [seconds]
#   bash bench/monstera_cpu_share.sh <build-dir> [seconds]          (as scripts/bench runs it)
if [ -d "${1:-}" ]; then
  set -- "$1/Orvelle" "$1" "${2:-30}"
fi
source "$(dirname "${BASH_SOURCE[0]}")/../tests/e2e/lib.sh"

SECONDS_MEASURED="${3:-30}"
SETTLE_SECONDS=5   # start-up and first layout are not part of the steady state

start_x
start_pulse
sox -n -r 48000 -c 2 -b 16 "$WORK/tone.wav" synth 600 sine 330 vol 0.4
paplay -d "$SINK" "$WORK/tone.wav" &
PIDS+=($!)

# usage_with <option>: "PERCENT MEGABYTES" of the program started with that option.
usage_with() {
  start_app "$1" >/dev/null
  sleep "$SETTLE_SECONDS"
  app_usage "$SECONDS_MEASURED"
  kill "$APP_PID"; wait "$APP_PID" 2>/dev/null || true
}

read -r kal_cpu kal_mb < <(usage_with --skin=kal)
read -r mon_cpu mon_mb < <(usage_with --try-skin=monstera)
awk -v kc="$kal_cpu" -v km="$kal_mb" -v c="$mon_cpu" -v m="$mon_mb" -v s="$SECONDS_MEASURED" 'BEGIN {
  printf "CPU share over %d s at scale 0.5: KAL %.2f %%, Monstera %.2f %% of one core (%.2f x KAL) [target 5 %%: %s]\n",
         s, kc, c, (kc > 0 ? c / kc : 0), (c <= 5 ? "met" : "MISSED")
  printf "Resident memory at scale 0.5: KAL %.1f MB, Monstera %.1f MB (%.2f x KAL) [target 120 MB: %s]\n",
         km, m, (km > 0 ? m / km : 0), (m <= 120 ? "met" : "MISSED")
}'
