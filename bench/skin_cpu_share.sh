#!/usr/bin/env bash
# CPU share and resident memory of the running program showing each skin at its first
# scale (0.5) for 30 s with audio playing, beside KAL measured the same way in the same run,
# on a private Xvfb display and a private PulseAudio server. Targets for every skin: at most
# 5 % of one core and 120 MB resident.
#
#   bash bench/skin_cpu_share.sh <build-dir> [seconds] [skin key ...]   (as scripts/bench runs it)
#   bash bench/skin_cpu_share.sh build/release 30 cassette wuxia
# Without keys it measures every skin besides KAL.
BUILD_DIR="$1"
SECONDS_MEASURED="${2:-30}"
shift 2 2>/dev/null || shift $#
KEYS=("$@")
[ ${#KEYS[@]} -gt 0 ] || KEYS=(punkdog monstera cassette wuxia lostidol repairmouse)
set -- "$BUILD_DIR/Orvelle" "$BUILD_DIR"
source "$(dirname "${BASH_SOURCE[0]}")/../tests/e2e/lib.sh"

SETTLE_SECONDS=5   # start-up and first layout are not part of the steady state
CPU_TARGET=5
MEMORY_TARGET_MB=120

start_x
start_pulse
play_tone 600 0.4

# usage_with <skin key>: "PERCENT MEGABYTES" of the program started with that skin.
usage_with() {
  start_app --try-skin="$1" >/dev/null
  sleep "$SETTLE_SECONDS"
  app_usage "$SECONDS_MEASURED"
  kill "$APP_PID"; wait "$APP_PID" 2>/dev/null || true
}

read -r kal_cpu kal_mb < <(usage_with kal)
for key in "${KEYS[@]}"; do
  read -r cpu mb < <(usage_with "$key")
  awk -v name="$key" -v kc="$kal_cpu" -v km="$kal_mb" -v c="$cpu" -v m="$mb" -v s="$SECONDS_MEASURED" \
      -v ct="$CPU_TARGET" -v mt="$MEMORY_TARGET_MB" 'BEGIN {
    printf "%s at scale 0.5 over %d s: CPU %.2f %% of one core (KAL %.2f %%, %.2f x KAL) [target %d %%: %s]; ",
           name, s, c, kc, (kc > 0 ? c / kc : 0), ct, (c <= ct ? "met" : "MISSED")
    printf "resident %.1f MB (KAL %.1f MB) [target %d MB: %s]\n", m, km, mt, (m <= mt ? "met" : "MISSED")
  }'
done
