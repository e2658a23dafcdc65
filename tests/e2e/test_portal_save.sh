# Saving through the desktop's save dialog: with a file chooser portal on the program's
# session bus (the stand-in, on a private bus), Ctrl+E asks it for the dialog over the
# program's window, named as proposed, in the music folder's "Orvelle" (made for it); the
# file the portal answers with, given without ".wav", is written as a 48 kHz 24-bit stereo
# WAV; the next dialog opens in that file's folder. The time from the key to the portal's
# request is logged.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

STAND_IN="$(dirname "${BASH_SOURCE[0]}")/../support/portal_stand_in.py"
CALLS="$WORK/portal-calls.jsonl"
TAKES="$WORK/home/Takes"
ANSWER="$TAKES/portal take"

start_x
start_openbox
start_pulse
play_tone 300 0.5

PORTAL_RUNTIME="$RUNTIME/portal"
mkdir -p "$PORTAL_RUNTIME" "$TAKES"
export APP_BUS="unix:path=$PORTAL_RUNTIME/bus"
dbus-daemon --session --nofork --nopidfile --address="$APP_BUS" >"$WORK/dbus.log" 2>&1 &
PIDS+=($!)
wait_until 10 "the session bus" test -S "$PORTAL_RUNTIME/bus"
DBUS_SESSION_BUS_ADDRESS="$APP_BUS" "$STAND_IN" --record="$CALLS" --answer="$ANSWER" >"$WORK/portal.log" 2>&1 &
PIDS+=($!)
wait_until 10 "the stand-in portal" grep -q ready "$WORK/portal.log"

start_app
wait_for_status "ALWAYS LISTENING"
read_geometry
focus_app
wait_until 15 "the tone in the waveform" kal_ink_at_newest_end
# A few seconds of tone (about nine plot columns a second at the full minute), then a
# selection across the newest five or so.
sleep 6
mark_status
xdotool key space
wait_for_new_status "SAMPLER PAUSED"
ROW_Y=$((WY + 25))
mark_status
drag $((WX + 520)) $ROW_Y $((WX + 565)) $ROW_Y
wait_for_selection
log "selection: $DESCRIPTION"

call_count() { local n; n=$(grep -c '"options"' "$CALLS" 2>/dev/null) || true; echo "${n:-0}"; }
more_calls_than() { [ "$(call_count)" -gt "$1" ]; }
# field <call number> <python expression on the call c>
field() { python3 -c "import json,sys; c=[json.loads(l) for l in open(sys.argv[1]) if '\"options\"' in l][int(sys.argv[2])]; print($2)" "$CALLS" "$1"; }

save_once() {
  local before
  before=$(call_count)
  focus_app
  mark_status
  KEY_AT=$(date +%s.%N)
  xdotool key ctrl+e
  wait_until 15 "the portal's dialog request" more_calls_than "$before"
  REQUEST_MS=$(awk -v a="$KEY_AT" -v b="$(field "$before" 'c["received_at"]')" 'BEGIN { printf "%d", (b - a) * 1000 }')
  log "the dialog request reached the portal $REQUEST_MS ms after the key (load: $(cut -d' ' -f1-3 /proc/loadavg))"
  wait_for_new_status "EXPORTED PORTAL TAKE.WAV" 15
  CALL=$before
}

save_once
[ -d "$WORK/home/Music/Orvelle" ] || fail "the music folder's Orvelle was not made"
[ "$(field $CALL 'c["parent_window"]')" = "x11:$(printf '%x' "$WIN")" ] ||
  fail "the dialog's parent is $(field $CALL 'c["parent_window"]'), the window is $(printf '%x' "$WIN")"
[ "$(field $CALL 'bytes(c["options"]["current_folder"]) == b"'"$WORK/home/Music/Orvelle"'\0"')" = True ] ||
  fail "the dialog opened in $(field $CALL 'c["options"]["current_folder"]')"
field $CALL 'c["options"]["current_name"]' | grep -Eq '^AudioCapture_.*\.wav$' ||
  fail "the proposed name is $(field $CALL 'c["options"]["current_name"]')"
[ "$(field $CALL 'c["options"]["filters"]')" = "[['WAV', [[0, '*.wav']]]]" ] ||
  fail "the filters are $(field $CALL 'c["options"]["filters"]')"

SAVED="$ANSWER.wav"
[ -f "$SAVED" ] || fail "no $SAVED"
[ "$(soxi -r "$SAVED")" = 48000 ] && [ "$(soxi -c "$SAVED")" = 2 ] && [ "$(soxi -b "$SAVED")" = 24 ] ||
  fail "the saved file is not 48 kHz 24-bit stereo"
log "saved $(basename "$SAVED"), $(soxi -D "$SAVED") s"

# The next dialog opens where the last file went.
save_once
[ "$(field $CALL 'bytes(c["options"]["current_folder"]) == b"'"$TAKES"'\0"')" = True ] ||
  fail "the second dialog opened in $(field $CALL 'c["options"]["current_folder"]')"
grep -q "lastExportFolder" "$WORK"/home/.config/Sondrel/*.settings || fail "the folder was not kept in the settings"

grep -q "save dialog is not available" "$WORK/app.log" && fail "the program fell back to its own dialog"
quit_app
log "PASS"
