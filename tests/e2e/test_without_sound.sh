# Start-up without any sound server (and with a FIFO as the settings file): the window opens, the status says why capture failed
# ("CAPTURE ERROR: " and the engine's text), KAL shows ERROR, the preview device is missing
# ("PREVIEW AUDIO UNAVAILABLE"), and the program stays usable. Then with a sound server but no
# audio output: preview is unavailable while capture works, and a preview request is harmless.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

start_x

# --- No sound server at all (and no sound card in this environment). The settings path
# is a FIFO, too: start-up must not wait for a writer that never comes.
export PULSE_SERVER="unix:$RUNTIME/no-server-here"
mkdir -p "$WORK/home/.config/Sondrel"
mkfifo "$WORK/home/.config/Sondrel/Sondrel.settings"
start_app
[ -p "$WORK/home/.config/Sondrel/Sondrel.settings" ] || fail "the FIFO settings path was replaced"
wait_for_status "PREVIEW AUDIO UNAVAILABLE"
wait_until 10 "a capture error" grep -q '^CAPTURE ERROR: .' "$STATUS_LOG"
log "status: $(grep '^CAPTURE ERROR: ' "$STATUS_LOG" | head -1)"
read_geometry
[ "$WW $WH" = "580 109" ] || fail "the window should still open at 580 x 109"
wait_for_still_picture no_server 40 10 $((WX + 13)) $((WY + 11))
shot=$SHOT
# The lamp stays ink (not LIVE); the status word (design 26, 15, 76 x 33) reads ERROR: it is
# narrower than WAITING, so the word area ends before WAITING's last letters would.
read -r r g b < <(pixel "$shot" $((WX + 8)) $((WY + 15)))
[ "$r" -lt 80 ] || fail "the lamp should be ink, is $r $g $b"
ink_columns=$(convert "$shot" -crop "40x10+$((WX + 13))+$((WY + 11))" -depth 8 txt:- |
  awk -F'[ ,:()]+' 'NR > 1 && $4 < 100 { seen[$1] = 1 } END { print length(seen) }')
last_ink=$(convert "$shot" -crop "40x10+$((WX + 13))+$((WY + 11))" -depth 8 txt:- |
  awk -F'[ ,:()]+' 'NR > 1 && $4 < 100 && $1 > max { max = $1 } END { print max + 0 }')
log "status word: ink in $ink_columns columns, last at $last_ink"
[ "$last_ink" -gt 15 ] && [ "$last_ink" -lt 30 ] || fail "the status word does not look like ERROR (last ink column $last_ink)"

# Still usable: Space pauses and resumes; resuming brings the capture error back (capture
# is still broken), never "ALWAYS LISTENING".
CAPTURE_ERROR=$(grep '^CAPTURE ERROR: ' "$STATUS_LOG" | head -1)
focus_app
mark_status
xdotool key space
wait_for_new_status "SAMPLER PAUSED"
mark_status
xdotool key space
wait_for_new_status "$CAPTURE_ERROR"
status_since_mark "ALWAYS LISTENING" && fail "the status claims capture runs without a server"
quit_app

# --- A sound server, but no audio output device for the preview.
start_pulse
EMPTY_ALSA="$WORK/empty-alsa.conf"
: >"$EMPTY_ALSA"
ALSA_CONFIG_PATH="$EMPTY_ALSA" start_app
wait_for_status "PREVIEW AUDIO UNAVAILABLE"
wait_for_status "ALWAYS LISTENING"
play_burst 1 0.5
wait_until 10 "the burst in the waveform" kal_ink_at_newest_end
mark_status
drag $((WX + 500)) $((WY + 25)) $((WX + 560)) $((WY + 25))
wait_for_selection
focus_app
mark_status
xdotool key shift+space
wait_for_new_status "PREVIEWING SELECTION"
sleep 0.5   # the program keeps running a while after the request: time itself is checked
kill -0 "$APP_PID" || fail "the program died on a preview without an output device"
quit_app
log "PASS"
