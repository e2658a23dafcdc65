# Marks on the live waveform: the M key and "--mark" drop a mark on the newest audio (while
# paused, on the last audio stored), "--save-mark=<before>,<after>" saves around the last mark
# once the audio after it has arrived, a double-click selects the sound under the pointer,
# and every skin shows the marks and the spans already saved.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

TONE_AMPLITUDE=0.5
LOUD=0.05                 # a sample above this is the tone, below it the quiet after it
# 20 ms at 48 kHz in a release build. The key check measures from one key to the next (the
# mark, then the pause that ends the audio): both land on the newest audio, which grows a
# capture chunk (at most 1024 frames) at a time, so one chunk may fall between them; and a
# sanitizer build may be painting between the two keys, so its slowdown stretches the 20 ms.
CAPTURE_CHUNK_FRAMES=1024
MARK_TOLERANCE_FRAMES=$(awk -v factor="${ORVELLE_E2E_SLOWDOWN:-1}" -v chunk=$CAPTURE_CHUNK_FRAMES \
  'BEGIN { printf "%d", 960 * factor + chunk }')
HALF_SECOND_FRAMES=24000

start_x
start_pulse
start_app

# second_start [arguments...]: the program started again in the same session; sets OUT, ERR, CODE.
second_start() {
  local status=0
  env -u XDG_CONFIG_HOME HOME="$WORK/home" XDG_RUNTIME_DIR="$APP_RUNTIME" \
    timeout 120 "$APP" "$@" >"$WORK/second.out" 2>"$WORK/second.err" || status=$?
  CODE=$status
  OUT=$(cat "$WORK/second.out")
  ERR=$(grep -v '^ALSA lib' "$WORK/second.err" || true)
  log "second start $* -> $CODE, out: $OUT, err: $ERR"
}
expect_code() { [ "$CODE" -eq "$1" ] || fail "$2: exit status $CODE, expected $1 ($ERR)"; }

# frames <wav>: the file's length in frames, as libsndfile's reader (soxi) gives it.
frames() { soxi -s "$1"; }
# tone_end <wav>: the index of the last frame of the first channel louder than LOUD.
tone_end() {
  sox "$1" -t dat - | awk -v loud="$LOUD" '!/^;/ { n++; v = $2 < 0 ? -$2 : $2; if (v > loud) last = n - 1 } END { print last + 0 }'
}
# tone_start <wav>: the index of the first frame of the first channel louder than LOUD.
tone_start() {
  sox "$1" -t dat - | awk -v loud="$LOUD" '!/^;/ { v = $2 < 0 ? -$2 : $2; if (v > loud) { print n + 0; exit } n++ }'
}
# expect_mark_at_tone_end <wav>: the tone ends within 20 ms after the file's middle (the mark).
expect_tone_to_end_at_the_mark() {
  local length end
  length=$(frames "$1")
  [ "$length" -eq $((2 * HALF_SECOND_FRAMES)) ] || fail "$1 holds $length frames, not a second"
  end=$(tone_end "$1")
  log "$(basename "$1"): the tone ends at frame $end, the mark is at $HALF_SECOND_FRAMES"
  [ "$(tone_start "$1")" -lt 100 ] || fail "$1 does not start in the tone"
  [ "$end" -ge $((HALF_SECOND_FRAMES - MARK_TOLERANCE_FRAMES)) ] &&
    [ "$end" -le $((HALF_SECOND_FRAMES + MARK_TOLERANCE_FRAMES)) ] ||
    fail "the mark is $((end - HALF_SECOND_FRAMES)) frames from the end of the audio it marks"
}
# stop_tone: stops the tone play_tone started (the last process started).
stop_tone() {
  local pid="${PIDS[-1]}"
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

holds_five_seconds() { second_start --save-last=5 --output="$WORK/probe.wav"; [ "$CODE" -eq 0 ]; }
wait_until 30 "five seconds of captured audio" holds_five_seconds

# Without a mark there is nothing to save around.
second_start --save-mark=1,1 --output="$WORK/none.wav"
expect_code 1 "--save-mark without a mark"
[[ "$ERR" == "No mark has been dropped"* ]] || fail "no mark: message was '$ERR'"
second_start --save-mark=1
expect_code 2 "--save-mark with one number"

# A double-click on a burst (no mark anywhere yet) selects it from its onset to its tail.
focus_app
play_burst 1 $TONE_AMPLITUDE
wait_until 10 "the burst in the waveform" kal_ink_at_newest_end
mark_status
xdotool key space
wait_for_new_status "SAMPLER PAUSED"
read_geometry
ROW_Y=$((WY + 25))
wait_for_still_picture burst 511 1 $((WX + 61)) $ROW_Y
read -r BURST_LEFT BURST_RIGHT < <(convert "$SHOT" -crop "511x1+$((WX + 61))+$ROW_Y" -depth 8 txt:- |
  awk -F'[ ,:()]+' 'NR > 1 && $4 < 100 { if (min == "") min = $1; max = $1 } END { print min, max }')
[ -n "$BURST_LEFT" ] || fail "no burst in the waveform"
log "burst spans plot columns $BURST_LEFT..$BURST_RIGHT"
point_at $((WX + 61 + (BURST_LEFT + BURST_RIGHT) / 2)) $ROW_Y
selection_is_the_burst() {
  is_description "$(last_status)" &&
    last_status | awk '{ d = $NF + 0; exit !(d > 0.95 && d < 1.05) }'
}
mark_status
xdotool click --repeat 2 --delay 80 1
wait_until 10 "the burst selected by a double-click" selection_is_the_burst
log "double-click selected: $(last_status)"
mark_status
xdotool key space
wait_for_new_status "ALWAYS LISTENING"
xdotool key Escape
wait_for_last_status "ALWAYS LISTENING"

# The M key while a tone plays, then Space at once: the mark lies on the newest audio, so
# the tone in a file from half a second before to half a second after it ends at the pause,
# within 20 ms of the mark. (The tone stops during the pause: after the pause comes quiet.)
play_tone 60 $TONE_AMPLITUDE
wait_until 10 "the tone in the waveform" kal_ink_at_newest_end
focus_app
mark_status
xdotool key m space
wait_for_new_status "MARK DROPPED"
wait_for_new_status "SAMPLER PAUSED"
stop_tone
sleep 0.5
mark_status
xdotool key space
wait_for_new_status "ALWAYS LISTENING"
# Asked for at once: it waits for the half second after the mark to arrive.
second_start --save-mark=0.5,0.5 --output="$WORK/key.wav"
expect_code 0 "--save-mark around the key's mark"
[ "$OUT" = "$WORK/key.wav" ] || fail "printed path '$OUT'"
wait_for_status "SAVED 1S AROUND THE MARK"
expect_tone_to_end_at_the_mark "$WORK/key.wav"

# "--mark=<label>" while paused: on the last audio stored before the pause.
play_tone 60 $TONE_AMPLITUDE
wait_until 10 "the tone in the waveform" kal_ink_at_newest_end
focus_app
mark_status
xdotool key space
wait_for_new_status "SAMPLER PAUSED"
stop_tone
second_start "--mark=paused here"
expect_code 0 "--mark while paused"
wait_for_new_status "MARK DROPPED: paused here"
mark_status
xdotool key space
wait_for_new_status "ALWAYS LISTENING"
second_start --save-mark=0.5,0.5 --output="$WORK/channel.wav"
expect_code 0 "--save-mark around the channel's mark"
expect_tone_to_end_at_the_mark "$WORK/channel.wav"
# The file carries the mark as a cue point half a second in (24000 frames), with its label.
cues=$(python3 - "$WORK/channel.wav" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
pos, cues, labels = 12, [], {}
while pos + 8 <= len(data):
    kind, size = data[pos:pos + 4], struct.unpack("<I", data[pos + 4:pos + 8])[0]
    body = data[pos + 8:pos + 8 + size]
    if kind == b"cue ":
        for i in range(struct.unpack("<I", body[:4])[0]):
            point = body[4 + 24 * i:28 + 24 * i]
            cues.append((struct.unpack("<I", point[:4])[0], struct.unpack("<I", point[20:24])[0]))
    elif kind == b"LIST" and body[:4] == b"adtl":
        sub = 4
        while sub + 8 <= len(body):
            subkind, subsize = body[sub:sub + 4], struct.unpack("<I", body[sub + 4:sub + 8])[0]
            if subkind == b"labl":
                labels[struct.unpack("<I", body[sub + 8:sub + 12])[0]] = body[sub + 12:sub + 8 + subsize].rstrip(b"\0").decode()
            sub += 8 + subsize + (subsize & 1)
    pos += 8 + size + (size & 1)
print(";".join("%d %s" % (offset, labels.get(ident, "")) for ident, offset in cues))
PY
)
[ "$cues" = "24000 paused here" ] || fail "the saved file's cue points: '$cues'"
log "the saved file holds the mark as a cue point"

# "--save-mark" waits for the audio after the mark: three seconds of tone from a mark
# dropped just now make a whole three-second file.
play_tone 60 $TONE_AMPLITUDE
wait_until 10 "the tone in the waveform" kal_ink_at_newest_end
second_start --mark
expect_code 0 "--mark while the tone plays"
second_start --save-mark=0,3 --output="$WORK/after.wav"
expect_code 0 "--save-mark=0,3 waits for the three seconds"
[ "$(frames "$WORK/after.wav")" -eq 144000 ] || fail "after.wav holds $(frames "$WORK/after.wav") frames"
RMS=$(sox "$WORK/after.wav" -n stat 2>&1 | awk '/RMS +amplitude/ {print $3}')
awk -v r="$RMS" 'BEGIN { exit !(r > 0.3) }' || fail "after.wav is not the tone (RMS $RMS)"
[ "$(soxi -r "$WORK/after.wav") $(soxi -b "$WORK/after.wav") $(soxi -c "$WORK/after.wav")" = "48000 24 2" ] ||
  fail "not a 48 kHz 24-bit stereo WAV"

# Every skin shows the marks and the saved spans: a picture of each at half size, paused.
mark_status
focus_app
xdotool key space
wait_for_new_status "SAMPLER PAUSED"
for skin in kal punkdog monstera cassette wuxia lostidol repairmouse; do
  second_start --try-skin=$skin
  expect_code 0 "--try-skin=$skin"
  sleep 1
  settle_geometry
  shot=$(screenshot "skin-$skin")
  [ -z "${ORVELLE_E2E_SHOTS:-}" ] || { mkdir -p "$ORVELLE_E2E_SHOTS"; convert "$shot" -crop "${WW}x${WH}+${WX}+${WY}" +repage "$ORVELLE_E2E_SHOTS/$skin.png"; }
  log "$skin at ${WW}x${WH}"
done
second_start --try-skin=kal

quit_app
log "PASS"
