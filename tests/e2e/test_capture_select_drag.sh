# The main road: Orvelle starts listening (WAITING, then LIVE once audio arrives), a tone
# burst played into the sound server shows in the waveform, a drag across it selects it and
# the readout gives its length, Space pauses and resumes, a drag from inside the selection
# onto another window delivers a WAV holding the burst, Ctrl+E opens the save dialog,
# Escape clears the selection and Ctrl+Q quits.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

BURST_SECONDS=2
BURST_AMPLITUDE=0.5

start_x
start_pulse

# A suspended sink delivers nothing: the program has not heard any audio yet.
pactl suspend-sink "$SINK" 1
start_app
wait_for_status "ALWAYS LISTENING"
read_geometry
[ "$WW $WH" = "580 109" ] || fail "KAL should open at 580 x 109, got $WW x $WH"

# KAL's lamp (design 12, 27, 9 x 9; scale 0.5) is ink while WAITING and orange once LIVE.
LAMP_X=$((WX + 8)); LAMP_Y=$((WY + 15))
shot=$(screenshot waiting)
read -r r g b < <(pixel "$shot" $LAMP_X $LAMP_Y)
[ "$r" -lt 80 ] || fail "the lamp should be ink while waiting, is $r $g $b"

pactl suspend-sink "$SINK" 0
lamp_is_live() { read -r r g b < <(pixel "$(screenshot live)" $LAMP_X $LAMP_Y); [ "$r" -gt 200 ] && [ "$g" -lt 140 ]; }
wait_until 10 "the LIVE lamp" lamp_is_live
log "lamp is LIVE"

# A burst of tone appears in the waveform. (The window takes the keyboard first: the burst
# has to be paused within the last ten seconds.)
focus_app
play_burst $BURST_SECONDS $BURST_AMPLITUDE
wait_until 10 "the burst in the waveform" kal_ink_at_newest_end

# Pause (Space) so the picture stands still, then zoom to the last ten seconds.
mark_status
xdotool key space
wait_for_new_status "SAMPLER PAUSED"
read_geometry
ZOOM_X=$((WX + 184)); KEYS_Y=$((WY + 95))
point_at $ZOOM_X $KEYS_Y
mark_status
xdotool click 1
wait_for_new_status "HORIZONTAL ZOOM 3X"
xdotool click 1
wait_for_last_status "HORIZONTAL ZOOM 6X"

# The burst: the plot (design 122..1144) columns with ink above the centre line at design y 50.
ROW_Y=$((WY + 25))
wait_for_still_picture burst 511 1 $((WX + 61)) $ROW_Y
shot=$SHOT
read -r BURST_LEFT BURST_RIGHT < <(convert "$shot" -crop "511x1+$((WX + 61))+$ROW_Y" -depth 8 txt:- |
  awk -F'[ ,:()]+' 'NR > 1 && $4 < 100 { if (min == "") min = $1; max = $1 } END { print min, max }')
[ -n "$BURST_LEFT" ] || fail "no burst in the waveform"
BURST_WIDTH=$((BURST_RIGHT - BURST_LEFT))
log "burst spans plot columns $BURST_LEFT..$BURST_RIGHT"
# 10 s over 511 columns: a 2 s burst is about 102 columns wide.
[ "$BURST_WIDTH" -gt 80 ] && [ "$BURST_WIDTH" -lt 125 ] || fail "burst width $BURST_WIDTH columns"

# Select it: from just before to just after.
SEL_LEFT=$((WX + 61 + BURST_LEFT - 3)); SEL_RIGHT=$((WX + 61 + BURST_RIGHT + 3))
mark_status
drag $SEL_LEFT $ROW_Y $SEL_RIGHT $ROW_Y
wait_for_selection
log "selection: $DESCRIPTION"
DURATION=$(echo "$DESCRIPTION" | awk '{print $NF}' | tr -d s)
awk -v d="$DURATION" 'BEGIN { exit !(d > 1.9 && d < 2.6) }' || fail "selection length $DURATION s"
screenshot selected >/dev/null

# Space resumes, Space pauses again (with a selection the status line goes back to its
# description at once).
focus_app
mark_status
xdotool key space
wait_for_new_status "ALWAYS LISTENING"
mark_status
xdotool key space
wait_for_new_status "SAMPLER PAUSED"
# The selection moved on with the audio while listening: its middle, from its description
# (seconds from the plot's left edge, ten seconds across 511 columns at this zoom).
read -r T1 T2 < <(grep -E '^[0-9.]+s - [0-9.]+s' "$STATUS_LOG" | tail -1 | awk '{ print $1 + 0, $3 + 0 }')
SEL_MIDDLE=$(awk -v a="$T1" -v b="$T2" -v x="$((WX + 61))" 'BEGIN { printf "%d", x + (a + b) / 2 * 511 / 10 }')

# Drag from inside the selection onto the drop target.
"$DROP_TARGET" 40 560 320 200 >"$WORK/drop.log" 2>&1 &
PIDS+=($!)
wait_until 15 "the drop target" grep -q ready "$WORK/drop.log"
drop_target_shown() { [ "$(pixel_on "$DISPLAY" 260 700)" = "$DROP_TARGET_RGB" ]; }
wait_until 10 "the drop target on screen" drop_target_shown
mark_status
drag $SEL_MIDDLE $ROW_Y 200 660 20
wait_until 10 "the drop" grep -q '^filesDropped ' "$WORK/drop.log"
wait_for_new_status "DRAG OUT TO CREATE WAV"
wait_for_new_status "WAV READY"
DROPPED=$(grep '^filesDropped ' "$WORK/drop.log" | head -1 | cut -d' ' -f2-)
log "dropped $DROPPED"
[ -f "$DROPPED" ] || fail "the dropped file does not exist"
[ "$(soxi -r "$DROPPED")" = 48000 ] || fail "sample rate $(soxi -r "$DROPPED")"
[ "$(soxi -c "$DROPPED")" = 2 ] || fail "channels $(soxi -c "$DROPPED")"
[ "$(soxi -b "$DROPPED")" = 24 ] || fail "bits $(soxi -b "$DROPPED")"
FILE_SECONDS=$(soxi -D "$DROPPED")
awk -v f="$FILE_SECONDS" -v d="$DURATION" 'BEGIN { exit !(f > d - 0.01 && f < d + 0.01) }' ||
  fail "file length $FILE_SECONDS s, selection $DURATION s"
PEAK=$(sox "$DROPPED" -n stat 2>&1 | awk '/Maximum amplitude/ {print $3}')
RMS=$(sox "$DROPPED" -n stat 2>&1 | awk '/RMS +amplitude/ {print $3}')
log "file: $FILE_SECONDS s, peak $PEAK, rms $RMS"
rm -f "$DROPPED"
awk -v p="$PEAK" 'BEGIN { exit !(p > 0.45 && p < 0.55) }' || fail "peak $PEAK is not the burst's"
# Mostly burst: a 0.5 sine has an RMS of 0.354; the selection adds a little silence.
awk -v r="$RMS" 'BEGIN { exit !(r > 0.28) }' || fail "RMS $RMS: the file does not hold the burst"

# Ctrl+E opens the save dialog for the selection.
focus_app
xdotool key ctrl+e
wait_until 15 "the save dialog" sh -c 'xdotool search --onlyvisible --name "Save selected audio" >/dev/null 2>&1'
log "save dialog open"
screenshot save_dialog >/dev/null
DIALOG=$(xdotool search --onlyvisible --name "Save selected audio" | head -1)
xdotool windowactivate --sync "$DIALOG" 2>/dev/null || xdotool windowfocus "$DIALOG" 2>/dev/null || true
xdotool key Escape
wait_until 10 "the save dialog to close" sh -c '! xdotool search --onlyvisible --name "Save selected audio" >/dev/null 2>&1'

# Escape clears the selection.
focus_app
xdotool key Escape
wait_for_last_status "ALWAYS LISTENING"
sleep 0.3   # a while in which nothing may happen: time itself is what is checked
last_status_is "ALWAYS LISTENING" || fail "the selection came back"

quit_app
kill -0 "$APP_PID" 2>/dev/null && fail "still running"
log "PASS"
