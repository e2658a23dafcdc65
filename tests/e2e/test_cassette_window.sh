# The Retro Cassette skin in the real program, started with --try-skin=cassette: the window
# opens at half the design size, the tone played into the sound server shows up in the tape
# window, a drag there selects (the amber band), the record button pauses (the first lamp
# turns amber) and resumes, the export button saves the selection through the save dialog
# as a WAV read back by soxi, and the close button quits.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

start_x
start_pulse
sox -n -r 48000 -c 2 -b 16 "$WORK/tone.wav" synth 300 sine 330 vol 0.5
paplay -d "$SINK" "$WORK/tone.wav" &
PIDS+=($!)

start_app --try-skin=cassette
wait_for_status "ALWAYS LISTENING"
read_geometry
[ "$WW $WH" = "580 271" ] || fail "the cassette should open at 580 x 271, got $WW x $WH"

# Screen position of a design point at the window's current scale: sets PX PY.
at_design() {
  PX=$(awk -v x="$1" -v w="$WW" -v o="$WX" 'BEGIN { printf "%d", o + x * w / 1160 }')
  PY=$(awk -v y="$2" -v w="$WW" -v o="$WY" 'BEGIN { printf "%d", o + y * w / 1160 }')
}
click_design() { at_design "$1" "$2"; point_at "$PX" "$PY"; xdotool click 1; }
pixel_at_design() { at_design "$2" "$3"; pixel "$1" "$PX" "$PY"; }

# The tone fills the tape window from the right (newest) end: wait until it passes design
# x 740, about fifteen seconds back, just above the centre line.
tone_shows() { read -r r g b < <(pixel_at_design "$(screenshot audio)" 740 255); [ "$g" -gt 110 ] && [ "$b" -lt 110 ]; }
wait_until 30 "the tone in the tape window" tone_shows
log "audio in the tape window"

# Drag across the tape window: the band turns amber and the status describes the selection.
at_design 750 300; FROM_X=$PX; ROW_Y=$PY
at_design 880 300; TO_X=$PX
mark_status
drag "$FROM_X" "$ROW_Y" "$TO_X" "$ROW_Y"
# (The band moves on with the audio: it is looked for at once, the description after.)
amber_band() { read -r r g b < <(pixel_at_design "$(screenshot selected)" 810 200); [ "$r" -gt "$b" ] && [ "$r" -ge 50 ] && [ "$g" -gt "$b" ]; }
wait_until_quiet 3 amber_band || fail "no amber band after the drag: $r $g $b"
wait_for_selection
log "selection: $DESCRIPTION"

# The record button pauses: the first lamp turns amber; pressed again it resumes.
mark_status
click_design 213 439
wait_for_new_status "SAMPLER PAUSED"
lamp_amber() { read -r r g b < <(pixel_at_design "$(screenshot paused)" 503 446); [ "$r" -gt 200 ] && [ "$g" -gt 120 ] && [ "$b" -lt 80 ]; }
wait_until 5 "the first lamp to turn amber while paused" lamp_amber
mark_status
click_design 213 439
wait_for_new_status "ALWAYS LISTENING"

# The export button opens the save dialog; Return saves under the proposed name.
click_design 953 107
wait_until 15 "the save dialog" sh -c 'xdotool search --onlyvisible --name "Save selected audio" >/dev/null 2>&1'
log "save dialog open"
DIALOG=$(xdotool search --onlyvisible --name "Save selected audio" | head -1)
xdotool windowactivate --sync "$DIALOG" 2>/dev/null || xdotool windowfocus "$DIALOG" 2>/dev/null || true
wait_until 5 "the save dialog to take the keyboard" dialog_has_keyboard
mark_status
xdotool key Return
wait_until 15 "the export" sh -c "tail -n +$((STATUS_MARK + 1)) '$STATUS_LOG' | grep -q '^EXPORTED '"
SAVED_NAME=$(grep '^EXPORTED ' "$STATUS_LOG" | tail -1 | cut -d' ' -f2-)
SAVED=$(find "$WORK/home" -iname "$SAVED_NAME" | head -1)   # the status line is upper case
[ -f "$SAVED" ] || fail "the exported file $SAVED_NAME is not in the home folder"
[ "$(soxi -r "$SAVED")" = 48000 ] && [ "$(soxi -c "$SAVED")" = 2 ] && [ "$(soxi -b "$SAVED")" = 24 ] ||
  fail "the exported file is not 48 kHz 24-bit stereo"
awk -v d="$(soxi -D "$SAVED")" 'BEGIN { exit !(d > 1.0) }' || fail "the exported file is $(soxi -D "$SAVED") s long"
log "exported $SAVED_NAME, $(soxi -D "$SAVED") s"

# The close button quits.
click_design 1027 107
wait_until 10 "Orvelle to quit" sh -c "! kill -0 $APP_PID 2>/dev/null"
log "PASS"
