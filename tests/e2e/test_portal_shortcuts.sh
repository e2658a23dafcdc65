# Global shortcuts through the desktop portal (a stand-in on a private session bus): the
# program offers its save shortcuts with their preferred keys, and the portal's Activated
# signal saves the last 10 seconds into the music folder's Orvelle folder while another
# window has the keyboard. A portal that refuses the binding (the user cancelled its dialog)
# leaves the keys to the X11 grab, which then saves on Ctrl+Alt+1.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

STAND_IN="$(dirname "${BASH_SOURCE[0]}")/../support/global_shortcuts_stand_in.py"
CALLS="$WORK/portal-calls.jsonl"
MUSIC="$WORK/home/Music/Orvelle"

start_x
start_openbox
start_pulse
play_tone 300 0.5

PORTAL_RUNTIME="$RUNTIME/portal"
mkdir -p "$PORTAL_RUNTIME"
export APP_BUS="unix:path=$PORTAL_RUNTIME/bus"
dbus-daemon --session --nofork --nopidfile --address="$APP_BUS" >"$WORK/dbus.log" 2>&1 &
PIDS+=($!)
wait_until 10 "the session bus" test -S "$PORTAL_RUNTIME/bus"

# start_portal [options]: the stand-in portal, ready; sets PORTAL_PID.
start_portal() {
  : >"$WORK/portal.log"
  DBUS_SESSION_BUS_ADDRESS="$APP_BUS" "$STAND_IN" --record="$CALLS" "$@" >"$WORK/portal.log" 2>&1 &
  PORTAL_PID=$!
  PIDS+=("$PORTAL_PID")
  wait_until 10 "the stand-in portal" grep -q ready "$WORK/portal.log"
}

holds_eleven_seconds() {
  local code=0
  env -u XDG_CONFIG_HOME HOME="$WORK/home" XDG_RUNTIME_DIR="$APP_RUNTIME" \
    timeout 90 "$APP" --save-last=11 --output="$WORK/probe.wav" >/dev/null 2>&1 || code=$?
  [ "$code" -eq 0 ]
}
saved_files() { find "$MUSIC" -name '*.wav' 2>/dev/null | sort; }
file_count_is() { [ "$(saved_files | wc -l)" -eq "$1" ]; }

focus_other_window() {
  xmessage -name other "another program" &
  PIDS+=($!)
  wait_until 10 "the other window" sh -c 'xdotool search --onlyvisible --name "^other$" >/dev/null'
  OTHER=$(xdotool search --onlyvisible --name '^other$' | head -1)
  xdotool windowactivate --sync "$OTHER" 2>/dev/null || xdotool windowfocus --sync "$OTHER"
  wait_until 5 "the other window to have the keyboard" sh -c "[ \"\$(xdotool getwindowfocus)\" = $OTHER ]"
}

# expect_ten_second_file COUNT: the COUNTth file is there, a 10-second 48 kHz 24-bit stereo WAV.
expect_ten_second_file() {
  wait_until 10 "file $1 in the music folder" file_count_is "$1"
  local file duration
  file=$(saved_files | tail -n 1)
  [ "$(soxi -r "$file")" = 48000 ] && [ "$(soxi -b "$file")" = 24 ] && [ "$(soxi -c "$file")" = 2 ] ||
    fail "not a 48 kHz 24-bit stereo WAV"
  duration=$(soxi -D "$file")
  awk -v d="$duration" 'BEGIN { exit !(d > 9.99 && d < 10.01) }' || fail "length $duration s, expected 10 s"
  log "saved $file ($duration s)"
}

# The portal binds the save shortcuts and the mark with their keys.
: >"$CALLS"
start_portal
start_app
wait_until 15 "the shortcuts bound" grep -q '"bound"' "$CALLS"
grep -qF '"bound": [["save-last-10", "Save the last 10 seconds", "CTRL+ALT+1"], ["save-last-30", "Save the last 30 seconds", "CTRL+ALT+3"], ["save-last-60", "Save the last 60 seconds", "CTRL+ALT+6"], ["drop-mark", "Drop a mark", "CTRL+ALT+M"]]' "$CALLS" ||
  fail "bound: $(cat "$CALLS")"
wait_until 60 "eleven seconds of captured audio" holds_eleven_seconds
wait_for_last_status "SAVED LAST 11S"
focus_other_window

mark_status
kill -USR1 "$PORTAL_PID"
wait_for_new_status "SAVED LAST 10S" 20
expect_ten_second_file 1
quit_app

# A refused binding: the X11 grab takes the keys.
kill "$PORTAL_PID"
wait "$PORTAL_PID" 2>/dev/null || true
: >"$CALLS"
start_portal --refuse
start_app
wait_until 15 "the refusal" grep -q '"refused"' "$CALLS"
wait_until 60 "eleven seconds of captured audio again" holds_eleven_seconds
wait_for_last_status "SAVED LAST 11S"
focus_other_window
mark_status
# The grab is made once the refusal has come back: the key is pressed until it saves.
saved_by_key() { xdotool key ctrl+alt+1; command sleep 0.5; status_since_mark "SAVED LAST 10S"; }
wait_until 20 "a save by Ctrl+Alt+1 after the refusal" saved_by_key
expect_ten_second_file 2
quit_app
log "portal shortcuts work, and a refusal falls back to the X11 grab"
