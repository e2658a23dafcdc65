#!/usr/bin/env bash
# CPU share of the running program showing Punk Dog at its first scale (0.5) for 30 s
# with audio playing, beside KAL measured the same way in the same run, on a private
# Xvfb display and a private PulseAudio server. Target: Punk Dog at most 5 % of one core.
#
#   bash bench/punkdog_cpu_share.sh <path-to-Orvelle or build folder> [seconds]
set -euo pipefail

if [ "${1:-}" != "--inside" ]; then
  APP="${1:?usage: punkdog_cpu_share.sh <path-to-Orvelle or build folder> [seconds]}"
  [ -d "$APP" ] && APP="$APP/Orvelle"
  exec xvfb-run -a -s "-screen 0 1280x800x24" bash "$0" --inside "$APP" "${2:-30}"
fi

APP="$2"
SECONDS_MEASURED="$3"
WORK=$(mktemp -d)
PIDS=()
cleanup() {
  for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$WORK"
}
trap cleanup EXIT

export HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/config" XDG_RUNTIME_DIR="$WORK/runtime"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
export PULSE_SERVER="unix:$XDG_RUNTIME_DIR/native"

pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit=no --log-target=stderr --log-level=error \
  "--load=module-null-sink sink_name=orvelle_bench channels=2 rate=48000" \
  "--load=module-native-protocol-unix auth-anonymous=1 socket=$XDG_RUNTIME_DIR/native" >/dev/null 2>&1 &
PIDS+=($!)
for _ in $(seq 50); do pactl info >/dev/null 2>&1 && break; sleep 0.2; done
sox -n -r 48000 -c 2 -b 16 "$WORK/tone.wav" synth 600 sine 330 vol 0.4
paplay "$WORK/tone.wav" &
PIDS+=($!)

ticks_per_second=$(getconf CLK_TCK)

# Percent of one core used by the program over the measured time.
cpu_share() {
  "$APP" --skin="$1" >/dev/null 2>&1 &
  local app=$!
  PIDS+=("$app")
  sleep 5   # start-up and first layout are not part of the steady state
  local before after
  before=$(awk '{ print $14 + $15 }' "/proc/$app/stat")
  sleep "$SECONDS_MEASURED"
  after=$(awk '{ print $14 + $15 }' "/proc/$app/stat")
  kill "$app"; wait "$app" 2>/dev/null || true
  awk -v t=$(( after - before )) -v hz="$ticks_per_second" -v s="$SECONDS_MEASURED" \
    'BEGIN { printf "%.2f", 100 * t / hz / s }'
}

kal=$(cpu_share kal)
dog=$(cpu_share punkdog)
awk -v k="$kal" -v d="$dog" -v s="$SECONDS_MEASURED" 'BEGIN {
  printf "CPU share over %d s at scale 0.5: KAL %.2f %%, Punk Dog %.2f %% of one core (%.2f x KAL) [target 5 %%: %s]\n",
         s, k, d, (k > 0 ? d / k : 0), (d <= 5 ? "met" : "MISSED")
}'
