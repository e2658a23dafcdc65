#!/usr/bin/env bash
# Punk Dog in the real program on a private X server, once with a compositor (xcompmgr)
# and once without (then the window is cut to the dog's outline):
#   - the skin's transparent corners show the window beneath, and a click there reaches it;
#   - so does the resize grip's box around its painted tab (no black square without a compositor);
#   - a click on the collar stays with Orvelle;
#   - a drag across the collar's plot window selects (the band turns pink);
#   - Ctrl+1 switches to KAL and Ctrl+2 back to Punk Dog, keeping the selection.
# A private PulseAudio server with a null sink plays a tone, so there is audio to select.
#
#   bash test_punkdog_window.sh <path-to-Orvelle> <build-dir>
# With ORVELLE_E2E_KEEP=<new folder> the screenshots and logs are kept there.
set -euo pipefail

if [ "${1:-}" != "--inside" ]; then
  APP="$1"
  [ -x "$APP" ] || { echo "missing program $APP"; exit 1; }
  for tool in xvfb-run xdotool xwininfo xcompmgr xev import convert pulseaudio pactl paplay sox; do
    command -v "$tool" >/dev/null || { echo "$tool is needed"; exit 1; }
  done
  # Display numbers from 400 up: apart from the other suites' private servers.
  exec xvfb-run -a -n $(( 400 + RANDOM % 400 )) -s "-screen 0 1280x800x24 -nolisten tcp" bash "$0" --inside "$APP"
fi

APP="$2"
source "$(dirname "${BASH_SOURCE[0]}")/slowdown.sh"
trap 'echo "FAIL: unexpected error at line $LINENO: $BASH_COMMAND"' ERR
WORK=$(mktemp -d /tmp/orvelle-punkdog.XXXXXX)   # short: its sockets live here
PIDS=()
cleanup() {
  if [ -n "${ORVELLE_E2E_KEEP:-}" ] && [ ! -e "$ORVELLE_E2E_KEEP" ]; then cp -r "$WORK" "$ORVELLE_E2E_KEEP"; fi
  for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$WORK"
}
trap cleanup EXIT

export HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/config" XDG_RUNTIME_DIR="$WORK/runtime"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
export PULSE_SERVER="unix:$XDG_RUNTIME_DIR/native"

fail() {
  echo "FAIL: $*"
  for log in "$WORK"/app-*.log; do
    [ -f "$log" ] || continue
    echo "--- $log"
    grep -E -A40 'Sanitizer|runtime error: |JUCE Assertion failure' "$log" | head -80 || tail -20 "$log"
  done
  exit 1
}

# Polls a command for up to ~10 s.
eventually() {
  for _ in $(seq 50); do
    if "$@"; then return 0; fi
    sleep 0.2
  done
  return 1
}

start_sound() {
  pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit=no --log-target=stderr --log-level=error \
    "--load=module-null-sink sink_name=orvelle_e2e channels=2 rate=48000" \
    "--load=module-native-protocol-unix auth-anonymous=1 socket=$XDG_RUNTIME_DIR/native" \
    >"$WORK/pulse.log" 2>&1 &
  PIDS+=($!)
  eventually pactl info >/dev/null 2>&1 || fail "the sound server did not start"
  sox -n -r 48000 -c 2 -b 16 "$WORK/tone.wav" synth 300 sine 330 vol 0.4
  paplay "$WORK/tone.wav" &
  PIDS+=($!)
}

# "r g b" of a screen pixel, 0..255.
pixel() {
  convert "$1" -format "%[fx:int(255*p{$2,$3}.r+0.5)] %[fx:int(255*p{$2,$3}.g+0.5)] %[fx:int(255*p{$2,$3}.b+0.5)]" info:
}

# Window geometry of Orvelle: sets WX WY WW WH.
read_geometry() {
  local id info
  id=$(xdotool search --name '^Orvelle$' 2>/dev/null | head -1)
  [ -n "$id" ] || return 1
  info=$(xwininfo -id "$id" 2>/dev/null) || return 1
  WX=$(echo "$info" | awk '/Absolute upper-left X/ {print $4}')
  WY=$(echo "$info" | awk '/Absolute upper-left Y/ {print $4}')
  WW=$(echo "$info" | awk '/Width:/ {print $2}')
  WH=$(echo "$info" | awk '/Height:/ {print $2}')
  [ -n "$WW" ] && [ "$WW" -gt 100 ]
}

# Screen position of a design point (the skins are 1160 design pixels wide): sets PX PY.
at_design() {
  PX=$(awk -v x="$1" -v w="$WW" -v o="$WX" 'BEGIN { printf "%d", o + x * w / 1160 }')
  PY=$(awk -v y="$2" -v w="$WW" -v o="$WY" 'BEGIN { printf "%d", o + y * w / 1160 }')
}

shot() { import -window root "$WORK/$1.png"; echo "$WORK/$1.png"; }

button_presses() { grep -c "^ButtonPress" "$WORK/below.log" || true; }

is_white() { set -- $1; [ "$1" -ge 240 ] && [ "$2" -ge 240 ] && [ "$3" -ge 240 ]; }
is_pink_tint() { set -- $1; [ "$1" -ge 40 ] && [ "$1" -gt $(( $2 + 25 )) ] && [ "$3" -gt "$2" ]; }
is_dark() { set -- $1; [ "$1" -le 40 ] && [ "$2" -le 40 ] && [ "$3" -le 40 ]; }

grip_tab_painted() {
  at_design 1148 459
  ! is_white "$(pixel "$(shot first-paint)" "$PX" "$PY")"
}

punkdog_size_shown() { read_geometry && [ $(( WW * 475 / 1160 - WH )) -ge -1 ] && [ $(( WW * 475 / 1160 - WH )) -le 1 ]; }
# press_and_wait KEY CHECK...: presses the key once, then waits up to ~10 s (stretched) for
# the check. A Ctrl shortcut must work the first time, however late the program gets to it.
press_and_wait() {
  local key="$1" deadline
  shift
  deadline=$((SECONDS + $(stretched 10)))
  xdotool key "$key"
  until "$@"; do
    [ "$SECONDS" -ge "$deadline" ] && return 1
    sleep 0.2
  done
}

kal_size_shown() { read_geometry && [ $(( WW * 218 / 1160 - WH )) -ge -1 ] && [ $(( WW * 218 / 1160 - WH )) -le 1 ]; }

run_scenario() {
  local mode="$1" compositor=""
  echo "== Punk Dog, $mode"

  if [ "$mode" = "compositor" ]; then
    xcompmgr >/dev/null 2>&1 &
    compositor=$!
    PIDS+=("$compositor")
    sleep 1   # xcompmgr gives no sign of having started: its start-up time is waited out
  fi

  # The window beneath: white, full screen, logs every button press.
  xev -geometry 1280x800+0+0 -event button >"$WORK/below.log" 2>&1 &
  local below=$!
  PIDS+=("$below")
  eventually xdotool search --onlyvisible --name "Event Tester" >/dev/null 2>&1 || fail "no window beneath"

  "$APP" --skin=punkdog >"$WORK/app-$mode.log" 2>&1 &
  local app=$!
  PIDS+=("$app")
  eventually punkdog_size_shown || fail "no Punk Dog window (${WW:-?} x ${WH:-?})"
  # Audio arrives and the skin paints (a sanitizer build takes a while for its first frame).
  eventually grip_tab_painted || fail "the grip's tab is not painted"

  # Transparent corner: the window beneath shows there, and gets the click.
  at_design 1150 12
  local cx=$PX cy=$PY
  local screen
  corner_shows_beneath() { screen=$(shot "corner-$mode"); is_white "$(pixel "$screen" "$cx" "$cy")"; }
  eventually corner_shows_beneath || fail "corner does not show the window beneath: $(pixel "$screen" "$cx" "$cy")"
  local before
  before=$(button_presses)
  xdotool mousemove "$cx" "$cy"
  sleep 0.4   # the window lets the pointer through after its next look at it, on a timer
  xdotool click 1
  eventually bash -c "[ \$(grep -c '^ButtonPress' '$WORK/below.log') -gt $before ]" \
    || fail "a click on the transparent corner did not reach the window beneath"

  # The grip's box outside its painted tab is transparent too; without a compositor
  # (the window cut to its painted pixels) a click there reaches the window beneath.
  at_design 1129 440
  local gx=$PX gy=$PY
  is_white "$(pixel "$screen" "$gx" "$gy")" || fail "the grip corner is not transparent: $(pixel "$screen" "$gx" "$gy")"
  at_design 1148 459
  is_white "$(pixel "$screen" "$PX" "$PY")" && fail "the grip's tab is not painted"
  if [ "$mode" = plain ]; then
    before=$(button_presses)
    xdotool mousemove "$gx" "$gy"
    sleep 0.4   # the window lets the pointer through after its next look at it, on a timer
    xdotool click 1
    eventually bash -c "[ \$(grep -c '^ButtonPress' '$WORK/below.log') -gt $before ]" \
      || fail "a click on the grip corner did not reach the window beneath"
  fi

  # The collar keeps its clicks.
  at_design 600 262
  xdotool mousemove "$PX" "$PY"
  sleep 0.4   # the window takes the pointer back after its next look at it, on a timer
  before=$(button_presses)
  xdotool click 1
  sleep 0.6   # a while in which the click must not reach the window beneath: time itself
  [ "$(button_presses)" -eq "$before" ] || fail "a click on the collar went through the window"

  # Only the audio captured since start is on screen, filling the plot from the right:
  # wait until it reaches design x 720 (about 20 s), then drag across it.
  at_design 720 330
  local audioX=$PX audioY=$PY
  audio_reaches() { screen=$(shot audio); ! is_dark "$(pixel "$screen" "$audioX" "$audioY")"; }
  local waited=0
  until audio_reaches; do
    waited=$(( waited + 1 ))
    [ "$waited" -le 60 ] || fail "no waveform after a minute"
    sleep 1
  done

  # Drag across the plot window: the band between the edges turns pink.
  at_design 740 336
  local fromX=$PX fromY=$PY
  at_design 920 336
  local toX=$PX
  at_design 830 302
  local bandX=$PX bandY=$PY
  screen=$(shot "before-$mode")
  is_dark "$(pixel "$screen" "$bandX" "$bandY")" || fail "plot window not dark before selecting: $(pixel "$screen" "$bandX" "$bandY")"
  xdotool mousemove "$fromX" "$fromY"
  sleep 0.3   # (this and the pauses below are the drag's pace)
  xdotool mousedown 1
  for step in 1 2 3 4 5 6 7 8; do
    xdotool mousemove $(( fromX + (toX - fromX) * step / 8 )) "$fromY"
    sleep 0.05
  done
  xdotool mouseup 1
  band_shown() { screen=$(shot "selected-$mode"); is_pink_tint "$(pixel "$screen" "$bandX" "$bandY")"; }
  eventually band_shown || fail "no selection band after the drag: $(pixel "$screen" "$bandX" "$bandY")"

  # Ctrl+1: KAL, selection kept (a darker band on the paper); Ctrl+2: Punk Dog again.
  press_and_wait ctrl+1 kal_size_shown || fail "Ctrl+1 did not switch to KAL"
  local insideX outsideX topY
  at_design 930 20; insideX=$PX; topY=$PY
  at_design 400 20; outsideX=$PX
  local inside outside insideRed outsideRed
  kal_band_shown() {
    screen=$(shot "kal-$mode")
    inside=$(pixel "$screen" "$insideX" "$topY"); outside=$(pixel "$screen" "$outsideX" "$topY")
    set -- $inside; insideRed=$1
    set -- $outside; outsideRed=$1
    [ "$outsideRed" -ge 200 ] && [ $(( outsideRed - insideRed )) -ge 20 ]
  }
  if ! eventually kal_band_shown; then
    [ "$outsideRed" -ge 200 ] || fail "KAL paper not found: $outside"
    fail "KAL shows no selection band: inside $inside, outside $outside"
  fi

  read_geometry
  at_design 580 60
  xdotool mousemove "$PX" "$PY"
  sleep 0.3   # the window takes the pointer (and with it the keys) after its next look, on a timer
  press_and_wait ctrl+2 punkdog_size_shown || fail "Ctrl+2 did not switch back to Punk Dog"
  # The band drifts left with the live audio (on a slow machine, a good way): any pink
  # along the span it was dragged over shows the selection was kept.
  pink_along_band() {
    local x
    screen=$(shot "back-$mode")
    for x in $(seq 745 15 915); do
      at_design "$x" 302
      is_pink_tint "$(pixel "$screen" "$PX" "$PY")" && return 0
    done
    return 1
  }
  eventually pink_along_band || fail "selection lost after switching skins: no pink along the band"

  # Quit as a keyboard break does (JUCE's SIGINT handler ends the message loop): the
  # program shuts down normally and must exit cleanly, without a sanitizer report.
  kill -INT "$app"
  local code=0
  wait "$app" 2>/dev/null || code=$?
  [ "$code" -eq 0 ] || fail "Orvelle exited with status $code"
  if grep -qE '(ERROR|WARNING): [A-Za-z]+Sanitizer|^SUMMARY: [A-Za-z]+Sanitizer|runtime error: |JUCE Assertion failure' "$WORK/app-$mode.log"; then
    fail "sanitizer report or failed JUCE assertion in the program's output"
  fi
  kill "$below"; wait "$below" 2>/dev/null || true
  if [ -n "$compositor" ]; then kill "$compositor"; wait "$compositor" 2>/dev/null || true; fi
  echo "   ok"
}

start_sound
run_scenario plain
run_scenario compositor
echo "all Punk Dog window scenarios passed"
