# A saved file remembers when its audio was heard: a tone burst played into the sound server
# at a known moment, saved with --save-last, carries a Broadcast WAV bext chunk whose
# origination time (the first sample's, in local time, with the time reference in samples
# since midnight) puts the burst's first loud sample within 50 ms of that moment. libsndfile
# still reads the file.
# Timing-dependent: the burst's moment is taken from a player that a loaded machine may hold up.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

TOLERANCE_SECONDS=0.05
WAV_FILE="$(dirname "${BASH_SOURCE[0]}")/wav_file.py"
TONE_AT_KNOWN_TIME="$(dirname "${BASH_SOURCE[0]}")/tone_at_known_time.py"

start_x
start_pulse
start_app
wait_for_status "ALWAYS LISTENING"

# Silence first (the stream settles to its short latency), then the burst.
PLAYED=$(/usr/bin/python3 "$TONE_AT_KNOWN_TIME" "$SINK" 2 1 | head -1)
log "burst reached the sink at $PLAYED"

second_start() {
  local status=0
  env -u XDG_CONFIG_HOME HOME="$WORK/home" XDG_RUNTIME_DIR="$APP_RUNTIME" \
    timeout 90 "$APP" "$@" >"$WORK/second.out" 2>"$WORK/second.err" || status=$?
  # (3: saved, but less than asked for, which a program started moments ago may have.)
  [ "$status" -eq 0 ] || [ "$status" -eq 3 ] || fail "second start $*: status $status, $(cat "$WORK/second.err")"
}
second_start --save-last=5 --output="$WORK/last.wav"
SAVED="$WORK/last.wav"
[ -f "$SAVED" ] || fail "--save-last wrote no file"

read -r FRAMES RATE CHANNELS FORMAT < <(/usr/bin/python3 "$WAV_FILE" sndfile "$SAVED")
log "libsndfile: $FRAMES frames, $RATE Hz, $CHANNELS channels, format $FORMAT"
[ "$RATE" = 48000 ] && [ "$CHANNELS" = 2 ] && [ "$FORMAT" = 10003 ] || fail "libsndfile reads $RATE Hz $CHANNELS ch format $FORMAT"

/usr/bin/python3 "$WAV_FILE" chunks "$SAVED" >"$WORK/chunks.txt"
log "chunks: $(tr '\n' ' ' <"$WORK/chunks.txt")"
grep -qx 'originator=Orvelle' "$WORK/chunks.txt" || fail "the bext originator is not Orvelle"
grep -q '^cue ' "$WORK/chunks.txt" && fail "cue points in a file without marks"

START=$(/usr/bin/python3 "$WAV_FILE" start "$SAVED")
ONSET=$(/usr/bin/python3 "$WAV_FILE" onset "$SAVED" 0.25)
[ "$ONSET" -gt 4800 ] || fail "the burst's beginning is not inside the saved file (frame $ONSET)"
HEARD=$(awk -v s="$START" -v f="$ONSET" 'BEGIN { printf "%.6f", s + f / 48000 }')
log "first sample at $START, the burst at frame $ONSET: heard at $HEARD, played at $PLAYED"
awk -v a="$HEARD" -v b="$PLAYED" -v t="$TOLERANCE_SECONDS" 'BEGIN { d = a - b; if (d < 0) d = -d; exit !(d <= t) }' ||
  fail "the file puts the burst at $HEARD, it played at $PLAYED (more than $TOLERANCE_SECONDS s apart)"
log "difference: $(awk -v a="$HEARD" -v b="$PLAYED" 'BEGIN { printf "%+.1f ms", (a - b) * 1000 }')"

quit_app
log "PASS"
