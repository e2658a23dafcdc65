#!/usr/bin/env bash
# Time from a global shortcut's key press (Ctrl+Alt+1, grabbed on the X server; another
# window has the keyboard) to its 10-second WAV complete in the music folder, against the
# way it was bound before: the desktop running `Orvelle --save-last=10`, a second start that
# hands the request to the running program over the instance channel, timed the same way.
# Both on the same private X server, sound server and program, alternating, several rounds;
# the medians and their ratio (key / command) are printed.
#
#   bash bench/shortcut_save_latency.sh <build-dir> [rounds]
BUILD_DIR="$1"
ROUNDS="${2:-9}"
set -- "$BUILD_DIR/Orvelle" "$BUILD_DIR"
source "$(dirname "${BASH_SOURCE[0]}")/../tests/e2e/lib.sh"

MUSIC="$WORK/home/Music/Orvelle"
TEN_SECONDS_BYTES=$((10 * 48000 * 2 * 3 + 44)) # 48 kHz, stereo, 24-bit, and the header

start_x
start_openbox
start_pulse
play_tone 600 0.5
start_app
wait_for_status "ALWAYS LISTENING"

run_command() {
  env -u XDG_CONFIG_HOME HOME="$WORK/home" XDG_RUNTIME_DIR="$APP_RUNTIME" "$APP" "$@" >/dev/null 2>&1
}
wait_until 60 "ten seconds of captured audio" run_command --save-last=10 --output="$WORK/probe.wav"

xmessage -name other "another program" &
PIDS+=($!)
wait_until 10 "the other window" sh -c 'xdotool search --onlyvisible --name "^other$" >/dev/null'
xdotool windowactivate --sync "$(xdotool search --onlyvisible --name '^other$' | head -1)" 2>/dev/null || true

now_ns() { date +%s%N; }
file_count() { find "$MUSIC" -name '*.wav' 2>/dev/null | wc -l; }

# wait_for_file COUNT: until the COUNTth file is there at its full size; prints nothing.
wait_for_file() {
  local file
  while :; do
    if [ "$(file_count)" -ge "$1" ]; then
      file=$(find "$MUSIC" -name '*.wav' -printf '%T@ %p\n' | sort -n | tail -n 1 | cut -d' ' -f2-)
      [ "$(stat -c %s "$file" 2>/dev/null || echo 0)" -ge "$TEN_SECONDS_BYTES" ] && return
    fi
    command sleep 0.002
  done
}

KEY_MS=(); COMMAND_MS=()
count=0
for round in $(seq "$ROUNDS"); do
  count=$((count + 1)); start=$(now_ns)
  xdotool key ctrl+alt+1
  wait_for_file "$count"
  KEY_MS+=($(( ($(now_ns) - start) / 1000000 )))

  count=$((count + 1)); start=$(now_ns)
  run_command --save-last=10
  wait_for_file "$count"
  COMMAND_MS+=($(( ($(now_ns) - start) / 1000000 )))
  log "round $round: key ${KEY_MS[-1]} ms, command ${COMMAND_MS[-1]} ms"
  sleep 0.5
done

median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
key=$(median "${KEY_MS[@]}"); command=$(median "${COMMAND_MS[@]}")
echo "ShortcutSave/10s: key press to file complete, median ${key} ms over $ROUNDS rounds"
echo "ShortcutSave/10s: --save-last=10 through the channel, median ${command} ms (baseline)"
awk -v k="$key" -v c="$command" 'BEGIN { printf "ShortcutSave/10s: ratio key / command %.2f (load average %s)\n", k / c, "'"$(cut -d' ' -f1-3 /proc/loadavg)"'" }'
quit_app
