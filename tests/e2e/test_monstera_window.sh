# The Monstera skin in the real program, started with --try-skin=monstera: the window opens
# at half the design size, the tone played into the sound server shows up on the jungle
# track, the character bobs while listening, a drag across the track selects (the coral
# band, the status bubble with the selection's times) and the character hops.
# Timing-dependent: the bob and hop are seen by comparing screenshots taken at uneven
# moments, which a loaded machine can make land on the same frame every time.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

start_x
start_pulse
sox -n -r 48000 -c 2 -b 16 "$WORK/tone.wav" synth 300 sine 330 vol 0.5
paplay -d "$SINK" "$WORK/tone.wav" &
PIDS+=($!)

start_app --try-skin=monstera
wait_for_status "ALWAYS LISTENING"
read_geometry
[ "$WW $WH" = "580 160" ] || fail "Monstera should open at 580 x 160, got $WW x $WH"

# Screen position of a design point at the window's current scale: sets PX PY.
at_design() {
  PX=$(awk -v x="$1" -v w="$WW" -v o="$WX" 'BEGIN { printf "%d", o + x * w / 1160 }')
  PY=$(awk -v y="$2" -v w="$WW" -v o="$WY" 'BEGIN { printf "%d", o + y * w / 1160 }')
}
pixel_at_design() { at_design "$2" "$3"; pixel "$1" "$PX" "$PY"; }

# The character's pixels (its frame's part of the window) as one checksum.
character_checksum() {
  local shot
  shot=$(screenshot character)
  convert "$shot" -crop "$((WW * 300 / 1160))x$((WH * 260 / 320))+$WX+$WY" +repage rgb:- | md5sum | cut -d' ' -f1
}
# True when the character shows at least two different pictures within a second or two. The
# looks come at uneven intervals: a screenshot takes about as long as a bob, so looks at a
# steady pace can land on the same phase of the animation every time.
character_moves() {
  local first next pause
  first=$(character_checksum)
  for pause in 0.05 0.13 0.21 0.08 0.17 0.29 0.11 0.23; do
    sleep "$pause"   # uneven moments between looks: time itself is the subject
    next=$(character_checksum)
    [ "$next" != "$first" ] && return 0
  done
  return 1
}

# The tone fills the track from the right (newest) end: wait until it passes design x 820,
# about fourteen seconds back, just above the centre line.
tone_shows() { read -r r g b < <(pixel_at_design "$(screenshot audio)" 820 136); [ "$g" -gt 120 ] && [ "$g" -gt $((r + 40)) ]; }
wait_until 30 "the tone on the track" tone_shows
log "audio on the track"

# The potted character at the left end, its green headphones on.
read -r r g b < <(pixel_at_design "$(screenshot frame)" 58 200)
[ "$g" -gt 60 ] && [ "$g" -gt "$b" ] || fail "no headphones on the character at the left: $r $g $b"
character_moves || fail "the character does not bob while listening"
log "the character bobs"

# Drag across the captured part of the track: the band turns coral and the status
# describes the selection.
at_design 830 150; FROM_X=$PX; ROW_Y=$PY
at_design 945 150; TO_X=$PX
mark_status
drag "$FROM_X" "$ROW_Y" "$TO_X" "$ROW_Y"
xdotool mousemove $((WX + WW / 2)) $((WY + WH + 40))   # off the window: no hover readout
# The band shows once the window has drawn the selection without the hover readout (it
# moves on with the audio: it is looked for at once, the description after).
coral_band() { SHOT=$(screenshot selected); read -r r g b < <(pixel_at_design "$SHOT" 890 100); [ "$r" -gt $((g + 18)) ] && [ "$r" -ge 90 ]; }
wait_until 3 "the coral band" coral_band
wait_for_selection
log "selection: $DESCRIPTION"
read -r r g b < <(pixel_at_design "$SHOT" 890 100)
[ "$r" -gt $((g + 18)) ] && [ "$r" -ge 90 ] || fail "no coral band after the drag: $r $g $b"
read -r r g b < <(pixel_at_design "$SHOT" 540 300)
[ "$g" -gt "$r" ] && [ "$g" -ge 35 ] || fail "no status bubble under the track: $r $g $b"
character_moves || fail "the character does not hop while a selection exists"
log "PASS"
