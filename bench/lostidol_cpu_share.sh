#!/usr/bin/env bash
# CPU share and resident memory of the running program showing Lost Idol (--try-skin) at
# its first scale (0.5) for 30 s with audio playing, beside KAL measured the same way in
# the same run, on a private Xvfb display and a private PulseAudio server.
# Targets: Lost Idol at most 5 % of one core and at most 120 MB resident.
#
#   bash bench/lostidol_cpu_share.sh <path-to-Orvelle> <build-dir> [seconds]
#   bash bench/lostidol_cpu_share.sh <build-dir> [seconds]          (as scripts/bench runs it)
if [ -d "${1:-}" ]; then
  set -- "$1/Orvelle" "$1" "${2:-30}"
fi
source "$(dirname "${BASH_SOURCE[0]}")/../tests/e2e/lib.sh"

SECONDS_MEASURED="${3:-30}"

start_x
start_pulse
sox -n -r 48000 -c 2 -b 16 "$WORK/tone.wav" synth 600 sine 330 vol 0.4
paplay -d "$SINK" "$WORK/tone.wav" &
PIDS+=($!)

# usage_with <option>: sets CPU and MB of the program started with that option.
usage_with() {
  start_app "$1" >/dev/null
  sleep 5   # start-up and first layout are not part of the steady state
  read -r CPU MB < <(app_usage "$SECONDS_MEASURED")
  kill "$APP_PID"; wait "$APP_PID" 2>/dev/null || true
}

usage_with --skin=kal
kal_cpu=$CPU kal_mb=$MB
usage_with --try-skin=lostidol
idol_cpu=$CPU idol_mb=$MB
awk -v kc="$kal_cpu" -v km="$kal_mb" -v ic="$idol_cpu" -v im="$idol_mb" -v s="$SECONDS_MEASURED" 'BEGIN {
  printf "Over %d s at scale 0.5: KAL %.2f %% of one core, %.1f MB; Lost Idol %.2f %% (%.2f x KAL) [target 5 %%: %s], %.1f MB (%.2f x KAL) [target 120 MB: %s]\n",
         s, kc, km, ic, (kc > 0 ? ic / kc : 0), (ic <= 5 ? "met" : "MISSED"), im, (km > 0 ? im / km : 0), (im <= 120 ? "met" : "MISSED")
}'
