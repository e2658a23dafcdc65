# Wuxia Blade in the real program, started with --try-skin=wuxia: the window opens at the
# design size times the first scale (580 x 180), audio played into the sound server glows
# in the blade beside NOW, a drag along the blade selects (the band turns red and the
# status reports the selection), and a click on the slash logo opens the save dialog, which
# writes the selection as a 48 kHz 24-bit stereo WAV.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

start_x
start_openbox
start_pulse
play_tone 120 0.5

start_app --try-skin=wuxia
read_geometry
[ "$WW $WH" = "580 180" ] || fail "Wuxia Blade should open at 580 x 180, got $WW x $WH"

# Design point -> screen point at the window's scale.
at_design() { PX=$((WX + $1 * WW / 1160)); PY=$((WY + $2 * WW / 1160)); }

# Audio arrives at the NOW end of the blade, whose flat is near black without it.
at_design 955 249
NOW_X=$PX; NOW_Y=$PY
audio_in_blade() { read -r r g b < <(pixel "$(screenshot audio)" $NOW_X $NOW_Y); [ "$r" -gt 120 ]; }
wait_until 20 "audio in the blade" audio_in_blade
log "audio glows in the blade"

# Wait until a few seconds of audio fill the blade's right end (as far as the drag's start),
# then drag along it.
at_design 880 249; FROM_X=$PX; ROW_Y=$PY
audio_at_drag_start() { read -r r g b < <(pixel "$(screenshot audio)" $FROM_X $ROW_Y); [ "$r" -gt 120 ]; }
wait_until 20 "audio at the drag's start" audio_at_drag_start
at_design 950 249; TO_X=$PX
at_design 915 229; BAND_X=$PX; BAND_Y=$PY
read -r r g b < <(pixel "$(screenshot before)" $BAND_X $BAND_Y)
[ "$r" -lt 60 ] || fail "the blade is not dark above the waveform before selecting: $r $g $b"
mark_status
drag $FROM_X $ROW_Y $TO_X $ROW_Y
# (The band moves on with the audio: it is looked for at once, the description after.)
red_band() { read -r r g b < <(pixel "$(screenshot selected)" $BAND_X $BAND_Y); [ "$r" -gt $((g + 25)) ]; }
wait_until_quiet 3 red_band || fail "no red selection band after the drag: $r $g $b"
wait_for_selection
log "selection: $DESCRIPTION"
DURATION=$(echo "$DESCRIPTION" | awk '{print $NF}' | tr -d s)
# (While listening the audio moves on under the pointer for as long as the drag lasts, and a
# drag is paced slower for a slower build: the longest sensible selection stretches with it.)
awk -v d="$DURATION" -v most="$(stretched 10)" 'BEGIN { exit !(d > 0.5 && d < most) }' ||
  fail "selection length \"$DURATION\""

# The slash logo exports: the save dialog opens in the home folder with the proposed name,
# and Save writes the WAV there.
at_design 684 84
point_at $PX $PY
xdotool click 1
wait_until 15 "the save dialog" sh -c 'xdotool search --onlyvisible --name "Save selected audio" >/dev/null 2>&1'
log "save dialog open"
screenshot save_dialog >/dev/null
DIALOG=$(xdotool search --onlyvisible --name "Save selected audio" | head -1)
xdotool windowactivate --sync "$DIALOG" 2>/dev/null || xdotool windowfocus "$DIALOG" 2>/dev/null || true
wait_until 5 "the save dialog to take the keyboard" dialog_has_keyboard
mark_status
xdotool key Return
exported() { tail -n +$((STATUS_MARK + 1)) "$STATUS_LOG" | grep -q '^EXPORTED '; }
wait_until 15 "the export status" exported
SAVED=$(ls "$WORK"/home/Music/Orvelle/AudioCapture_*.wav | head -1)
[ -s "$SAVED" ] || fail "no WAV in the music folder's Orvelle folder"
[ "$(soxi -r "$SAVED")" = 48000 ] || fail "sample rate $(soxi -r "$SAVED")"
[ "$(soxi -c "$SAVED")" = 2 ] || fail "channels $(soxi -c "$SAVED")"
[ "$(soxi -b "$SAVED")" = 24 ] || fail "bits $(soxi -b "$SAVED")"
FILE_SECONDS=$(soxi -D "$SAVED")
awk -v f="$FILE_SECONDS" -v d="$DURATION" 'BEGIN { exit !(f > d - 0.01 && f < d + 0.01) }' ||
  fail "file length $FILE_SECONDS s, selection $DURATION s"
log "saved $FILE_SECONDS s"

quit_app
log "PASS"
