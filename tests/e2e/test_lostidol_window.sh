# Lost Idol in the real program, started with --try-skin=lostidol on a private X server
# with a private sound server playing a tone:
#   - the window opens at half the 1160 x 521 design;
#   - the tone shows as a waveform inside the statue's trough;
#   - the statue's face takes no click while nothing is selected;
#   - a drag across the trough selects (the band tints the trough) and the tear appears;
#   - a click on the face then opens the save dialog for the selection.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

start_x
start_pulse
sox -n -r 48000 -c 2 -b 16 "$WORK/tone.wav" synth 300 sine 330 vol 0.4
paplay -d "$SINK" "$WORK/tone.wav" &
PIDS+=($!)

start_app --try-skin=lostidol
read_geometry
# 521 / 2 = 260.5 rounds to the even neighbour.
[ "$WW $WH" = "580 260" ] || fail "Lost Idol should open at 580 x 260, got $WW x $WH"

# Screen position of a design point at the window's scale: sets PX PY.
at_design() {
  PX=$(awk -v x="$1" -v w="$WW" -v o="$WX" 'BEGIN { printf "%d", o + x * w / 1160 }')
  PY=$(awk -v y="$2" -v w="$WW" -v o="$WY" 'BEGIN { printf "%d", o + y * w / 1160 }')
}
rgb_at() { at_design "$2" "$3"; pixel "$1" "$PX" "$PY"; }

# The newest audio comes in at the trough's right end, violet on the dark stone, and
# fills it leftwards (60 s across): wait until it reaches design x 760 (about 13 s).
waveform_at() {
  local r g b
  read -r r g b < <(rgb_at "$(screenshot live)" "$1" 379)
  [ "$r" -gt 60 ] && [ "$b" -gt 100 ]
}
wait_until 30 "the tone in the trough" waveform_at 875
log "waveform in the trough"

# Without a selection the face is part of the drag handle: no export, no status.
at_design 568 134
FACE_X=$PX FACE_Y=$PY
mark_status
point_at $FACE_X $FACE_Y
xdotool click 1
sleep 1   # a while in which nothing may happen: time itself is what is checked
status_since_mark "SELECT AUDIO FIRST" && fail "the face took a click without a selection"
xdotool search --onlyvisible --name "Save selected audio" >/dev/null 2>&1 && fail "a save dialog opened without a selection"
read_geometry

wait_until 60 "the tone to fill the trough's right part" waveform_at 760
before=$(screenshot before)
read -r r g b < <(rgb_at "$before" 830 362)
[ "$r" -lt 40 ] && [ "$g" -lt 40 ] || fail "the trough is not dark before selecting: $r $g $b"
at_design 557 108; TEAR_X=$PX TEAR_Y=$PY
at_design 573 162; TEAR_W=$((PX - TEAR_X)) TEAR_H=$((PY - TEAR_Y))
convert "$before" -crop "${TEAR_W}x${TEAR_H}+$TEAR_X+$TEAR_Y" +repage "$WORK/tear-before.png"

at_design 775 385; FROM_X=$PX FROM_Y=$PY
at_design 890 385; TO_X=$PX
mark_status
drag $FROM_X $FROM_Y $TO_X $FROM_Y
wait_until 10 "a selection status" sh -c "tail -n +$((STATUS_MARK + 1)) '$STATUS_LOG' | grep -qi 's$'"
log "selection: $(last_status)"

selected=$(screenshot selected)
read -r r g b < <(rgb_at "$selected" 830 362)
[ "$g" -gt $((r + 25)) ] && [ "$b" -gt $((r + 25)) ] || fail "no selection band in the trough: $r $g $b"
convert "$selected" -crop "${TEAR_W}x${TEAR_H}+$TEAR_X+$TEAR_Y" +repage "$WORK/tear-after.png"
changed=$(compare -metric AE "$WORK/tear-before.png" "$WORK/tear-after.png" null: 2>&1 || true)
[ "${changed%% *}" -gt 20 ] || fail "no tear at the statue's eye ($changed pixels changed)"
log "band and tear shown ($changed pixels of the tear's place changed)"

# The face exports the selection through the save dialog.
point_at $FACE_X $FACE_Y
xdotool click 1
wait_until 15 "the save dialog" sh -c 'xdotool search --onlyvisible --name "Save selected audio" >/dev/null 2>&1'
log "save dialog open"
screenshot save_dialog >/dev/null
DIALOG=$(xdotool search --onlyvisible --name "Save selected audio" | head -1)
xdotool windowactivate --sync "$DIALOG" 2>/dev/null || xdotool windowfocus "$DIALOG" 2>/dev/null || true
xdotool key Escape
wait_until 10 "the save dialog to close" sh -c '! xdotool search --onlyvisible --name "Save selected audio" >/dev/null 2>&1'

quit_app
log "PASS"
