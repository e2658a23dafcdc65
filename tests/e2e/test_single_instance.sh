# One instance per user session: a second start hands its command line to the running
# program and exits (a skin option switches its skin), and "--save-last=N" makes the running
# program write the last N seconds as a WAV file, reporting the path or why it could not.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

start_x
start_pulse

# second_start [arguments...]: runs the program as a second start in the same session;
# sets OUT, ERR and CODE.
second_start() {
  local status=0
  env -u XDG_CONFIG_HOME HOME="$WORK/home" XDG_RUNTIME_DIR="$APP_RUNTIME" \
    timeout 90 "$APP" "$@" >"$WORK/second.out" 2>"$WORK/second.err" || status=$?
  CODE=$status
  OUT=$(cat "$WORK/second.out")
  ERR=$(grep -v '^ALSA lib' "$WORK/second.err" || true)
  log "second start $* -> $CODE, out: $OUT, err: $ERR"
}

expect_code() { [ "$CODE" -eq "$1" ] || fail "$2: exit status $CODE, expected $1 ($ERR)"; }

# Without a running program there is nothing to save from.
make_app_folders
second_start --save-last=5
expect_code 1 "no instance running"
[[ "$ERR" == *"not running"* ]] || fail "no instance: message was '$ERR'"

start_app
wait_for_status "ALWAYS LISTENING"
kal_size_shown() { read_geometry && [ $(( WW * 218 / 1160 - WH )) -ge -1 ] && [ $(( WW * 218 / 1160 - WH )) -le 1 ]; }
punkdog_size_shown() { read_geometry && [ $(( WW * 475 / 1160 - WH )) -ge -1 ] && [ $(( WW * 475 / 1160 - WH )) -le 1 ]; }
wait_until 5 "KAL at start" kal_size_shown

# A second start with a skin option: the running program switches skin, the new process ends.
second_start --SKIN=PunkDog
expect_code 0 "hand-over with --skin="
wait_until 5 "Punk Dog after the hand-over" punkdog_size_shown
# (Counted among this test's own processes: other tests may run the program beside it.)
own_app_processes() { local pid n=0; for pid in $(pgrep -f "^$APP" || true); do
  tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "HOME=$WORK/home" && n=$((n + 1)); done; echo "$n"; }
[ "$(own_app_processes)" -eq 1 ] || fail "more than one Orvelle process runs"
second_start --try-skin=kal
expect_code 0 "hand-over back to KAL with --try-skin="
wait_until 5 "KAL after the second hand-over" kal_size_shown

# Save the last seconds: a tone playing is in the file, at the asked length. (First let the
# buffer hold five seconds: capture starts a moment after the window; and the tone must
# have reached the waveform.)
holds_five_seconds() { second_start --save-last=5 --output="$WORK/probe.wav"; [ "$CODE" -eq 0 ]; }
wait_until 30 "five seconds of captured audio" holds_five_seconds
play_tone 60 0.5
wait_until 10 "the tone in the waveform" kal_ink_at_newest_end
mark_status
second_start --save-last=4 --output=last.wav
expect_code 0 "--save-last=4"
[ "$OUT" = "$(pwd)/last.wav" ] || [ "$OUT" = "$(realpath -m last.wav)" ] || fail "printed path '$OUT'"
mv "$OUT" "$WORK/last.wav"
wait_for_new_status "SAVED LAST 4S"
[ "$(soxi -r "$WORK/last.wav")" = 48000 ] && [ "$(soxi -b "$WORK/last.wav")" = 24 ] &&
  [ "$(soxi -c "$WORK/last.wav")" = 2 ] || fail "not a 48 kHz 24-bit stereo WAV"
duration=$(soxi -D "$WORK/last.wav")
awk -v d="$duration" 'BEGIN { exit !(d > 3.99 && d < 4.01) }' || fail "length $duration s, expected 4 s"
peak=$(sox "$WORK/last.wav" -n stat 2>&1 | awk '/Maximum amplitude/ {print $3}')
awk -v p="$peak" 'BEGIN { exit !(p > 0.4) }' || fail "the tone is not in the saved seconds (peak $peak)"

# Without --output the file goes to the music folder's Orvelle folder, created private.
second_start --save-last=2
expect_code 0 "--save-last=2 into the music folder"
[[ "$OUT" == "$WORK/home/Music/Orvelle/AudioCapture_"*.wav ]] || fail "default path '$OUT'"
[ -f "$OUT" ] || fail "no file at $OUT"
[ "$(stat -c %a "$WORK/home/Music/Orvelle")" = 700 ] || fail "the Orvelle music folder is not private"

# More than has been captured: what there is gets saved, and the exit status says so.
second_start --save-last=60 --output="$WORK/all.wav"
expect_code 3 "--save-last=60 after a short run"
[ -f "$WORK/all.wav" ] || fail "the shorter file was not saved"
awk -v d="$(soxi -D "$WORK/all.wav")" 'BEGIN { exit !(d > 1 && d < 59) }' || fail "shorter file length"
[[ "$ERR" == *"fewer than the 60 s"* ]] || fail "shorter save: message was '$ERR'"

# Wrong arguments and unwritable places: a message, a non-zero status and no file.
for bad in --save-last=0 --save-last=61 --save-last=ten --save-last= --save-last=-3; do
  second_start "$bad" --output="$WORK/bad.wav"
  expect_code 2 "$bad"
  [[ "$ERR" == *"1 to 60"* ]] || fail "$bad: message was '$ERR'"
done
: >"$WORK/plainfile"
second_start --save-last=3 --output="$WORK/plainfile/x.wav"
expect_code 1 "a folder that is a file"
[[ "$ERR" == *"Cannot"* ]] || fail "unwritable target: message was '$ERR'"
[ -z "$(ls "$WORK" | grep -E '^bad\.wav|\.tmp$' || true)" ] || fail "a partial file was left"

quit_app
second_start --save-last=5
expect_code 1 "after quitting"
log "single instance and --save-last work"
