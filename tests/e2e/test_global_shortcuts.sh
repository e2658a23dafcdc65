# Global shortcuts on an X11 session: Ctrl+Alt+1 saves the last 10 seconds into the music
# folder's Orvelle folder while another program's window has the keyboard (with Caps Lock on
# too), as --save-last=10 does, and the plate says so; a key another program holds already is
# reported on the plate, not dropped without a word. With the window out of sight the save
# is also a desktop notification (a stand-in notification service on a private session bus),
# whose "Open folder" opens the music folder's Orvelle folder (with `gio open`, here a
# stand-in that notes what it was asked to open).
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

HOLD_KEY="$(dirname "${BASH_SOURCE[0]}")/hold_key.py"
STAND_IN="$(dirname "${BASH_SOURCE[0]}")/../support/notification_stand_in.py"
NOTIFIED="$WORK/notifications.jsonl"
OPENED="$WORK/opened.txt"
MUSIC="$WORK/home/Music/Orvelle"
CTRL_ALT=12 # ControlMask | Mod1Mask

start_x
start_openbox
start_pulse
play_tone 300 0.5

# Another program holds Ctrl+Alt+6 before Orvelle starts.
"$HOLD_KEY" 6 $CTRL_ALT >"$WORK/holder.log" 2>&1 &
PIDS+=($!)
wait_until 10 "the other program's grab of Ctrl+Alt+6" grep -q held "$WORK/holder.log"

NOTIFY_RUNTIME="$RUNTIME/notify"
mkdir -p "$NOTIFY_RUNTIME" "$WORK/bin"
export APP_BUS="unix:path=$NOTIFY_RUNTIME/bus"
dbus-daemon --session --nofork --nopidfile --address="$APP_BUS" >"$WORK/dbus.log" 2>&1 &
PIDS+=($!)
wait_until 10 "the session bus" test -S "$NOTIFY_RUNTIME/bus"
: >"$NOTIFIED"
DBUS_SESSION_BUS_ADDRESS="$APP_BUS" "$STAND_IN" --record="$NOTIFIED" --invoke=open-folder >"$WORK/notify.log" 2>&1 &
PIDS+=($!)
wait_until 10 "the stand-in notification service" grep -q ready "$WORK/notify.log"
printf '#!/bin/sh\nprintf "%%s\\n" "$*" >>"%s"\n' "$OPENED" >"$WORK/bin/gio"
chmod +x "$WORK/bin/gio"

PATH="$WORK/bin:$PATH" start_app
wait_for_status "SHORTCUT CTRL+ALT+6 TAKEN BY ANOTHER PROGRAM" 20

# Eleven seconds in the buffer first (a save of fewer would say so). The status log notes a
# text only when it changes: each save by key follows one of 11 s through the channel.
holds_eleven_seconds() {
  local code=0
  env -u XDG_CONFIG_HOME HOME="$WORK/home" XDG_RUNTIME_DIR="$APP_RUNTIME" \
    timeout 90 "$APP" --save-last=11 --output="$WORK/probe.wav" >/dev/null 2>&1 || code=$?
  [ "$code" -eq 0 ]
}
wait_until 60 "eleven seconds of captured audio" holds_eleven_seconds

# Another window has the keyboard.
xmessage -name other "another program" &
PIDS+=($!)
wait_until 10 "the other window" sh -c 'xdotool search --onlyvisible --name "^other$" >/dev/null'
OTHER=$(xdotool search --onlyvisible --name '^other$' | head -1)
xdotool windowactivate --sync "$OTHER" 2>/dev/null || xdotool windowfocus --sync "$OTHER"
wait_until 5 "the other window to have the keyboard" sh -c "[ \"\$(xdotool getwindowfocus)\" = $OTHER ]"

saved_files() { find "$MUSIC" -name '*.wav' 2>/dev/null | sort; }
file_count_is() { [ "$(saved_files | wc -l)" -eq "$1" ]; }

# save_by_key KEYS COUNT: presses the keys; waits for the plate's text and the COUNTth file.
save_by_key() {
  holds_eleven_seconds || fail "the channel's save before $1"
  wait_for_last_status "SAVED LAST 11S"
  mark_status
  xdotool key "$1"
  wait_for_new_status "SAVED LAST 10S" 20
  wait_until 10 "file $2 in the music folder" file_count_is "$2"
  local file duration
  file=$(saved_files | tail -n 1)
  [ "$(soxi -r "$file")" = 48000 ] && [ "$(soxi -b "$file")" = 24 ] && [ "$(soxi -c "$file")" = 2 ] ||
    fail "$1: not a 48 kHz 24-bit stereo WAV"
  duration=$(soxi -D "$file")
  awk -v d="$duration" 'BEGIN { exit !(d > 9.99 && d < 10.01) }' || fail "$1: length $duration s, expected 10 s"
  [ "$(xdotool getwindowfocus)" = "$OTHER" ] || fail "$1: the other window lost the keyboard"
  log "$1 saved $file ($duration s)"
}

save_by_key ctrl+alt+1 1
# With Caps Lock on the key still works.
xdotool key Caps_Lock
save_by_key ctrl+alt+1 2
xdotool key Caps_Lock

# The key the other program holds is still its own: nothing is saved by it here.
holds_eleven_seconds || fail "the channel's save before the held key"
wait_for_last_status "SAVED LAST 11S"
mark_status
xdotool key ctrl+alt+6
xdotool key ctrl+alt+1
wait_for_new_status "SAVED LAST 10S" 20
wait_until 10 "the third file" file_count_is 3
! status_since_mark "SAVED LAST 60S" || fail "a key held by another program saved"

# The window in sight: the plate says it all, no notification.
[ ! -s "$NOTIFIED" ] || fail "a notification while the window was in sight: $(cat "$NOTIFIED")"

# Out of sight (minimised): a notification too, whose action opens the folder.
xdotool windowminimize --sync "$WIN"
save_by_key ctrl+alt+1 4
wait_until 10 "the notification" test -s "$NOTIFIED"
grep -q '"summary": "Saved the last 10 seconds"' "$NOTIFIED" || fail "notification: $(cat "$NOTIFIED")"
grep -qF "\"body\": \"$(saved_files | tail -n 1)\"" "$NOTIFIED" || fail "notification body: $(cat "$NOTIFIED")"
grep -qF '"actions": ["open-folder", "Open folder"]' "$NOTIFIED" || fail "notification actions: $(cat "$NOTIFIED")"
wait_until 10 "the folder opened" test -s "$OPENED"
[ "$(cat "$OPENED")" = "open $MUSIC" ] || fail "opened: $(cat "$OPENED")"
log "notified: $(cat "$NOTIFIED")"

xdotool windowactivate --sync "$WIN" 2>/dev/null || xdotool windowmap --sync "$WIN"
quit_app
log "global shortcuts work"
