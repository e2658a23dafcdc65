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
# A first start checks its own arguments.
second_start $'\xa0'
expect_code 2 "a first start with an argument that is not UTF-8"
[ "$ERR" = "Orvelle: argument 1 is not valid UTF-8." ] || fail "bad first start: message was '$ERR'"

kal_size_shown() { read_geometry && [ $(( WW * 218 / 1160 - WH )) -ge -1 ] && [ $(( WW * 218 / 1160 - WH )) -le 1 ]; }
punkdog_size_shown() { read_geometry && [ $(( WW * 475 / 1160 - WH )) -ge -1 ] && [ $(( WW * 475 / 1160 - WH )) -le 1 ]; }

# The channel listens from the moment the instance lock is held: a second start while the
# first is still starting is answered once the window exists. The X server is stopped
# meanwhile, so start-up cannot finish before the second start has waited longer than the
# 3 s it waits to connect.
XVFB_PID=$(tr -d ' \n' <"/tmp/.X${DISPLAY#:}-lock")
kill -STOP "$XVFB_PID"
: >"$STATUS_LOG"
env -u XDG_CONFIG_HOME HOME="$WORK/home" XDG_RUNTIME_DIR="$APP_RUNTIME" ORVELLE_STATUS_LOG="$STATUS_LOG" \
  "$APP" >>"$WORK/app.log" 2>&1 &
APP_PID=$!
PIDS+=("$APP_PID")
# Read from /proc/locks: trying the lock would take it for a moment, and a start then would
# see it held.
lock_held() {
  local inode
  inode=$(stat -c %i "$APP_RUNTIME/Orvelle/instance.lock" 2>/dev/null) && grep -q ":$inode " /proc/locks
}
wait_until 10 "the instance lock" lock_held
(
  env -u XDG_CONFIG_HOME HOME="$WORK/home" XDG_RUNTIME_DIR="$APP_RUNTIME" \
    timeout 90 "$APP" --skin=punkdog >"$WORK/early.out" 2>"$WORK/early.err"
  echo $? >"$WORK/early.code"
) &
PIDS+=($!)
sleep 4
if [ -e "$WORK/early.code" ]; then
  kill -CONT "$XVFB_PID"
  fail "a second start during start-up gave up: $(cat "$WORK/early.err")"
fi
kill -CONT "$XVFB_PID"
wait_until 30 "the answer to the second start made during start-up" test -s "$WORK/early.code"
[ "$(cat "$WORK/early.code")" = 0 ] ||
  fail "second start during start-up: status $(cat "$WORK/early.code"), $(cat "$WORK/early.err")"
wait_until 15 "the Orvelle window" find_window
wait_until 5 "Punk Dog after the hand-over during start-up" punkdog_size_shown
second_start --try-skin=kal
expect_code 0 "back to KAL"

wait_for_status "ALWAYS LISTENING"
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

# Without --output the file goes to the music folder's Orvelle folder, made as the umask says.
second_start --save-last=2
expect_code 0 "--save-last=2 into the music folder"
[[ "$OUT" == "$WORK/home/Music/Orvelle/AudioCapture_"*.wav ]] || fail "default path '$OUT'"
[ -f "$OUT" ] || fail "no file at $OUT"
[ "$(stat -c %a "$WORK/home/Music/Orvelle")" = "$(printf '%o' $((0777 & ~0$(umask))))" ] ||
  fail "the Orvelle music folder does not follow the umask: $(stat -c %a "$WORK/home/Music/Orvelle")"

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

# A request that is not valid UTF-8 is refused with the reason; the instance goes on capturing.
second_start $'\xa0'
expect_code 2 "an argument that is not UTF-8"
[[ "$ERR" == *"Argument 1 is not valid UTF-8."* ]] || fail "bad request: message was '$ERR'"
kill -0 "$APP_PID" || fail "the instance ended on a bad request"
play_burst 1 0.5
second_start --save-last=2 --output="$WORK/after-bad.wav"
expect_code 0 "--save-last after a bad request"
peak=$(sox "$WORK/after-bad.wav" -n stat 2>&1 | awk '/Maximum amplitude/ {print $3}')
awk -v p="$peak" 'BEGIN { exit !(p > 0.4) }' || fail "capture stopped after a bad request (peak $peak)"

# A file name with a line feed: saved under exactly that name, printed quoted as a shell reads it.
newline_name="$WORK/new"$'\n'"line.wav"
second_start --save-last=1 --output="$newline_name"
expect_code 0 "an output name with a line feed"
[ -f "$newline_name" ] || fail "no file named with the line feed"
eval "printed=$OUT"
[ "$printed" = "$newline_name" ] || fail "printed path '$OUT' does not read back as the file's name"

# A relative --output from a working folder that no longer exists: refused, nothing written.
[ ! -e /x.wav ] || fail "/x.wav exists before the test"
mkdir "$WORK/gone"
code=0
(cd "$WORK/gone" && rmdir "$WORK/gone" &&
  exec env -u XDG_CONFIG_HOME HOME="$WORK/home" XDG_RUNTIME_DIR="$APP_RUNTIME" \
    timeout 90 "$APP" --save-last=1 --output=x.wav) >"$WORK/gone.out" 2>"$WORK/gone.err" || code=$?
log "relative output from a deleted folder -> $code, err: $(cat "$WORK/gone.err")"
[ "$code" -eq 1 ] || fail "relative output from a deleted folder: status $code"
grep -q "current folder no longer exists" "$WORK/gone.err" || fail "deleted folder: message was '$(cat "$WORK/gone.err")'"
if [ -e /x.wav ]; then
  rm -f /x.wav
  fail "saved to /x.wav"
fi

# While paused: what was captured before the pause is saved, and the second start says so.
focus_app
mark_status
xdotool key space
wait_for_new_status "SAMPLER PAUSED"
second_start --save-last=2 --output="$WORK/paused.wav"
expect_code 3 "--save-last while paused"
[ "$ERR" = "Capture is paused: saved the last 2.0 s captured before the pause." ] || fail "paused: message was '$ERR'"
[ -f "$WORK/paused.wav" ] || fail "nothing saved while paused"
mark_status
xdotool key space
wait_for_new_status "ALWAYS LISTENING"

# Clients that trickle bytes into the socket and never finish their request hold up no
# one: --save-last is answered while they keep at it (each is cut off at its own deadline
# and comes back).
cat >"$WORK/trickle.py" <<'PY'
import socket, sys, threading, time
path, seconds = sys.argv[1], float(sys.argv[2])
end = time.monotonic() + seconds
def trickle():
    while time.monotonic() < end:
        s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        s.connect(path)
        try:
            while time.monotonic() < end:
                s.send(b"-")
                time.sleep(0.1)
        except OSError:
            pass
        s.close()
threads = [threading.Thread(target=trickle) for _ in range(10)]
for t in threads: t.start()
for t in threads: t.join()
PY
python3 "$WORK/trickle.py" "$APP_RUNTIME/Orvelle/instance.sock" "$(stretched 15)" >"$WORK/trickle.log" 2>&1 &
TRICKLE_PID=$!
PIDS+=("$TRICKLE_PID")
sleep 0.5
second_start --save-last=1 --output="$WORK/beside-trickle.wav"
expect_code 0 "--save-last beside trickling clients"
kill -0 "$TRICKLE_PID" 2>/dev/null || fail "--save-last was answered only after the trickling clients stopped"
wait "$TRICKLE_PID" || fail "trickling clients: $(cat "$WORK/trickle.log")"

quit_app
second_start --save-last=5
expect_code 1 "after quitting"

# With a file-size limit a write past it fails with EFBIG: the export says the file is too
# large and leaves nothing; the program (which ignores SIGXFSZ) keeps running.
printf '#!/bin/sh\nexec prlimit --fsize=%d "%s" "$@"\n' $((400 * 1024)) "$APP" >"$WORK/limited"
chmod +x "$WORK/limited"
real_app=$APP
APP="$WORK/limited"
start_app
APP=$real_app
wait_for_status "ALWAYS LISTENING"
sleep 3
second_start --save-last=2 --output="$WORK/too-large.wav"
expect_code 1 "--save-last past the file-size limit"
[[ "$ERR" == *"the file is too large"* ]] || fail "file-size limit: message was '$ERR'"
kill -0 "$APP_PID" 2>/dev/null || fail "the program ended at the file-size limit"
[ -z "$(ls -A "$WORK" | grep -E 'too-large' || true)" ] || fail "something was left of the too large file"
second_start --save-last=1 --output="$WORK/small.wav"
[ "$CODE" -eq 0 ] || [ "$CODE" -eq 3 ] || fail "a file under the limit: status $CODE ($ERR)"
quit_app
log "single instance and --save-last work"
