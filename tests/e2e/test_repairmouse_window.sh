# Repair Mouse in the real program, started with --try-skin on a private X server and sound
# server with a tone playing: the window has the skin's size at scale 0.5, the tone shows in
# the glass tube, the sketch book takes no click without a selection, a drag across the tube
# selects (the band lights the glass, the status line describes it), and the sketch book
# then opens the save dialog.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

# Design points: the mouse's head (drag handle), the tube's newest end, the glass above the
# waveform, the sketch book.
HANDLE_DESIGN="970 150"
design_point() { DX=$((WX + $1 * WW / 1160)); DY=$((WY + $2 * WW / 1160)); }

start_x
start_pulse
sox -n -r 48000 -c 2 -b 16 "$WORK/tone.wav" synth 300 sine 330 vol 0.5
paplay -d "$SINK" "$WORK/tone.wav" &
PIDS+=($!)

start_app --try-skin=repairmouse
wait_for_status "ALWAYS LISTENING"
read_geometry
[ "$WW $WH" = "580 224" ] || fail "Repair Mouse should open at 580 x 224, got $WW x $WH"

# The audio captured since the start fills the tube from its newest end: wait until the
# tone's bright waveform reaches design x 650 (about 11 s of the 60 s across the tube).
design_point 650 232
AUDIO_X=$DX; AUDIO_Y=$DY
waveform_shows() { read -r r g b < <(pixel "$(screenshot audio)" $AUDIO_X $AUDIO_Y); [ $((r + g + b)) -gt 300 ]; }
wait_until 40 "the waveform in the tube" waveform_shows
log "waveform in the tube"

# Without a selection the sketch book is hidden: a click there opens nothing.
design_point 655 385
BOOK_X=$DX; BOOK_Y=$DY
mark_status
point_at $BOOK_X $BOOK_Y
xdotool click 1
sleep 1   # a while in which nothing may happen: time itself is what is checked
! status_since_mark "SELECT AUDIO FIRST" || fail "the sketch book took a click without a selection"
! xdotool search --onlyvisible --name "Save selected audio" >/dev/null 2>&1 || fail "a save dialog opened without a selection"

# Drag across the tube: the band lights the glass and the status line describes the selection.
design_point 700 190
BAND_X=$DX; BAND_Y=$DY
read -r r0 g0 b0 < <(pixel "$(screenshot before)" $BAND_X $BAND_Y)
design_point 665 242; FROM_X=$DX; ROW_Y=$DY
design_point 735 242; TO_X=$DX
mark_status
drag $FROM_X $ROW_Y $TO_X $ROW_Y
# (The band moves on with the audio: it is looked for at once, the description after.)
band_lit() { read -r r1 g1 b1 < <(pixel "$(screenshot selected)" $BAND_X $BAND_Y); [ $((r1 + b1)) -gt $((r0 + b0 + 20)) ]; }
wait_until_quiet 3 band_lit || fail "no selection band: $r0 $g0 $b0 before, $r1 $g1 $b1 after"
wait_for_selection
log "selection: $DESCRIPTION"
awk -v d="$DESCRIPTION" 'BEGIN { exit !(tolower(d) ~ /[0-9]+\.[0-9]+ ?s/) }' ||
  fail "the status line does not describe the selection: $DESCRIPTION"

# The sketch book now exports through the save dialog.
point_at $BOOK_X $BOOK_Y
xdotool click 1
wait_until 15 "the save dialog" sh -c 'xdotool search --onlyvisible --name "Save selected audio" >/dev/null 2>&1'
log "save dialog open"
DIALOG=$(xdotool search --onlyvisible --name "Save selected audio" | head -1)
xdotool windowactivate --sync "$DIALOG" 2>/dev/null || xdotool windowfocus "$DIALOG" 2>/dev/null || true
xdotool key Escape
wait_until 10 "the save dialog to close" sh -c '! xdotool search --onlyvisible --name "Save selected audio" >/dev/null 2>&1'

quit_app
log "all Repair Mouse window checks passed"
