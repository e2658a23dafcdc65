# On a PipeWire desktop Orvelle records everything played but its own preview: a tone burst
# played by another program shows in the waveform, a drag selects it, Shift+Space previews it
# (the output device really plays it: a recorder beside us hears it), and afterwards the
# waveform of the minute still holds one burst, not a second copy.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

BURST_SECONDS=2
BURST_AMPLITUDE=0.5
PLOT_LEFT=61     # KAL at half size: the plot's first column and width, and a row above the centre line
PLOT_WIDTH=511
ROW=25

start_x
start_pipewire
start_app
wait_for_status "ALWAYS LISTENING"
grep -qxF "Sondrel capture path: PipeWire, own audio excluded" "$WORK/app.log" ||
  fail "the program did not take the PipeWire path"
read_geometry

# ink_runs <png>: "LEFT..RIGHT" plot columns of each stretch of waveform ink on the row.
ink_runs() {
  convert "$1" -crop "${PLOT_WIDTH}x1+$((WX + PLOT_LEFT))+$((WY + ROW))" -depth 8 txt:- |
    awk -F'[ ,:()]+' 'NR > 1 && $4 < 100 { if (start == "" || $1 > last + 3) { if (start != "") print start ".." last; start = $1 } last = $1 }
                      END { if (start != "") print start ".." last }'
}

# Space pauses, so the picture stands still (the window has the keyboard: focus_app).
pause() {
  mark_status
  xdotool key space
  wait_for_new_status "SAMPLER PAUSED"
}

sox -n -r 48000 -c 2 -b 16 "$WORK/burst.wav" synth $BURST_SECONDS sine 1000 vol $BURST_AMPLITUDE
focus_app
paplay -d "$SINK" "$WORK/burst.wav"
wait_until 10 "the burst in the waveform" kal_ink_at_newest_end
pause
# Two clicks on the zoom key show the last ten seconds.
point_at $((WX + 184)) $((WY + 95))
mark_status
xdotool click 1
wait_for_new_status "HORIZONTAL ZOOM 3X"
xdotool click 1
wait_for_last_status "HORIZONTAL ZOOM 6X"
wait_for_still_picture burst "$PLOT_WIDTH" 1 $((WX + PLOT_LEFT)) $((WY + ROW))

mapfile -t RUNS < <(ink_runs "$SHOT")
[ "${#RUNS[@]}" -eq 1 ] || fail "expected the one burst in the waveform, found: ${RUNS[*]:-none}"
BURST_LEFT=${RUNS[0]%..*}; BURST_RIGHT=${RUNS[0]#*..}
log "burst spans plot columns $BURST_LEFT..$BURST_RIGHT"

# Select it, from just before to just after, and resume listening.
SEL_LEFT=$((WX + PLOT_LEFT + BURST_LEFT - 3)); SEL_RIGHT=$((WX + PLOT_LEFT + BURST_RIGHT + 3))
mark_status
drag $SEL_LEFT $((WY + ROW)) $SEL_RIGHT $((WY + ROW))
wait_for_selection
log "selection: $DESCRIPTION"
focus_app
mark_status
xdotool key space
wait_for_new_status "ALWAYS LISTENING"

# Preview it while a recorder beside us listens to what the output device plays.
recording_streams() { pactl list short source-outputs | wc -l; }
RECORDING_BEFORE=$(recording_streams)
parec -d "$SINK.monitor" --format=float32le --rate=48000 --channels=2 --latency-msec=20 --file-format=wav "$WORK/played.wav" &
RECORDER=$!
PIDS+=($RECORDER)
recorder_listens() { [ "$(recording_streams)" -gt "$RECORDING_BEFORE" ]; }
wait_until 10 "the recorder to listen" recorder_listens
mark_status
xdotool key shift+space
wait_for_new_status "PREVIEWING SELECTION"
sleep $((BURST_SECONDS + 1))   # the preview plays for the burst's length: time itself
kill -INT $RECORDER; wait $RECORDER 2>/dev/null || true
PLAYED_PEAK=$(sox "$WORK/played.wav" -n stat 2>&1 | awk '/Maximum amplitude/ {print $3}')
log "the output device played the preview at peak $PLAYED_PEAK"
awk -v p="$PLAYED_PEAK" 'BEGIN { exit !(p > 0.4) }' || fail "the preview was not played (peak $PLAYED_PEAK)"

# The whole minute (one more click on the zoom key), without the selection's marking: the
# burst, moved left by what was heard since, and nothing after it.
focus_app
xdotool key Escape
wait_for_last_status "ALWAYS LISTENING"
focus_app
pause
point_at $((WX + 184)) $((WY + 95))
xdotool click 1
wait_for_last_status "HORIZONTAL ZOOM 1X"
wait_for_still_picture after_preview "$PLOT_WIDTH" 1 $((WX + PLOT_LEFT)) $((WY + ROW))
shot=$SHOT
mapfile -t RUNS < <(ink_runs "$shot")
log "ink after the preview: ${RUNS[*]:-none}"
[ "${#RUNS[@]}" -eq 1 ] || fail "the waveform shows ${#RUNS[@]} bursts after the preview: ${RUNS[*]:-none}"
# 60 s over 511 columns: a 2 s burst is about 17 columns wide.
WIDTH=$((${RUNS[0]#*..} - ${RUNS[0]%..*}))
[ "$WIDTH" -gt 12 ] && [ "$WIDTH" -lt 24 ] || fail "the burst is $WIDTH columns wide"

quit_app
log "PASS"
