# Shared by the end-to-end scripts (sourced, not run): a private X server, window manager
# and sound server per script, the program under test with its own HOME, and helpers to
# read its status texts, windows and pixels. Everything started here is stopped by its
# process id when the script exits.
#
#   bash test_x.sh <path-to-Orvelle> <build-dir>

set -euo pipefail

APP="${1:?usage: test script <Orvelle binary> <build dir>}"
BUILD="${2:?usage: test script <Orvelle binary> <build dir>}"
DROP_TARGET="$BUILD/tests/orvelle_drop_target"
DROP_TARGET_RGB="34 102 170"   # the colour it fills its window with
# (A script that hides /tmp behind a private one names another parent in ORVELLE_E2E_TMPDIR.)
WORK="$(mktemp -d "${ORVELLE_E2E_TMPDIR:-/tmp}/orvelle-e2e.XXXXXX")"
# Sockets and runtime folders (the servers', the program's) live in a short folder of their
# own in /tmp, the private one of a script in its own namespaces: a Unix socket's path holds
# at most 107 bytes, and the work folder may be deep inside a checkout.
RUNTIME="$(mktemp -d /tmp/orvelle-run.XXXXXX)"
chmod 700 "$RUNTIME"
STATUS_LOG="$WORK/status.log"
SINK=orvelle_e2e
PIDS=()
APP_PID=""
WIN=""

log() { echo "[$(date +%H:%M:%S)] $*"; }
fail() { echo "FAIL: $*" >&2; exit 1; }
source "$(dirname "${BASH_SOURCE[0]}")/slowdown.sh"

# Lists the logs in the work folder that hold a sanitizer report or a failed JUCE assertion
# (the programs under test write their standard error there; a sanitizer build reports on
# it and keeps JUCE's assertions).
SANITIZER_REPORT='(ERROR|WARNING): [A-Za-z]+Sanitizer|^SUMMARY: [A-Za-z]+Sanitizer|runtime error: |JUCE Assertion failure'
sanitizer_logs() { grep -lE "$SANITIZER_REPORT" "$WORK"/*.log 2>/dev/null || true; }

cleanup() {
  local status=$?
  local i report
  # What the screen showed when the script failed, for the kept work folder.
  [ "$status" -eq 0 ] || [ -z "${DISPLAY:-}" ] || import -window root "$WORK/at-failure.png" 2>/dev/null || true
  for ((i = ${#PIDS[@]} - 1; i >= 0; i--)); do
    kill "${PIDS[$i]}" 2>/dev/null || true
  done
  for ((i = ${#PIDS[@]} - 1; i >= 0; i--)); do
    # A process that ignores SIGTERM for five seconds is killed.
    for _ in $(seq 50); do kill -0 "${PIDS[$i]}" 2>/dev/null || break; poll_pause; done
    kill -9 "${PIDS[$i]}" 2>/dev/null || true
    wait "${PIDS[$i]}" 2>/dev/null || true
  done
  for report in $(sanitizer_logs); do
    echo "FAIL: sanitizer report in $(basename "$report"):" >&2
    grep -E -A30 "$SANITIZER_REPORT" "$report" | head -60 >&2
    status=1
  done
  rm -rf "$RUNTIME"
  if [ "$status" -ne 0 ]; then
    echo "--- status log"; cat "$STATUS_LOG" 2>/dev/null || true
    echo "--- program output"; grep -v '^ALSA lib' "$WORK/app.log" 2>/dev/null | tail -20 || true
    echo "(work folder kept: $WORK)"
  elif [ -n "${ORVELLE_E2E_KEEP:-}" ]; then
    echo "(work folder kept: $WORK)"
  else
    rm -rf "$WORK"
  fi
  exit "$status"
}
trap cleanup EXIT

# The pause between two looks of a poll: a real tenth of a second, never stretched (only
# time-outs stretch with a slower build).
poll_pause() { command sleep 0.1; }

# Polls a command until it succeeds; fails the test after the timeout (seconds).
wait_until() {
  local timeout="$1" what="$2"; shift 2
  local deadline=$((SECONDS + $(stretched "$timeout")))
  until "$@"; do
    [ "$SECONDS" -ge "$deadline" ] && fail "timed out waiting for $what"
    poll_pause
  done
}

x_server_answers() { xdpyinfo -display "$1" >/dev/null 2>&1; }

# start_x: a private X server (XVFB_SCREEN, when set, gives its screen: 800x600x24), DISPLAY.
start_x() {
  local n pid started=""
  for n in $(seq 300 399); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    # (-r: no key repeat. A loaded machine can hold a synthetic key down past the repeat
    # delay, and the repeat would reach whatever the key just opened.)
    Xvfb ":$n" -screen 0 "${XVFB_SCREEN:-1280x800x24}" -nolisten tcp -noreset -r >"$WORK/xvfb.log" 2>&1 &
    pid=$!
    # Another process may have taken the number meanwhile: then this server exits.
    if wait_until_quiet 5 x_server_answers ":$n" && kill -0 "$pid" 2>/dev/null &&
       [ "$(tr -d ' \n' <"/tmp/.X$n-lock" 2>/dev/null)" = "$pid" ]; then
      PIDS+=("$pid")
      export DISPLAY=":$n"
      started=1
      break
    fi
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  [ -n "$started" ] || fail "no X server could be started"
  # A window manager creates these; JUCE only looks them up, and sends requests with atom 0
  # for its plain windows on a bare server that has never seen them.
  local atom
  for atom in WM_PROTOCOLS WM_TAKE_FOCUS WM_DELETE_WINDOW WM_STATE _NET_WM_STATE _NET_WM_STATE_HIDDEN \
              _NET_WM_WINDOW_TYPE _NET_WM_WINDOW_TYPE_NORMAL _MOTIF_WM_HINTS _NET_FRAME_EXTENTS; do
    xprop -root -remove "$atom" >/dev/null 2>&1 || true
  done
  log "X server on $DISPLAY"
}

# Like wait_until, but answers false instead of failing.
wait_until_quiet() {
  local timeout="$1"; shift
  local deadline=$((SECONDS + $(stretched "$timeout")))
  until "$@"; do
    [ "$SECONDS" -ge "$deadline" ] && return 1
    poll_pause
  done
}

start_openbox() {
  openbox --sm-disable >"$WORK/openbox.log" 2>&1 &
  PIDS+=($!)
  wait_until 10 "openbox" sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"'
  log "openbox running"
}

# start_weston: weston nested in the X server (its X11 backend, software rendering) with
# XWayland; the program's windows then live on XWayland's display, which becomes DISPLAY,
# while pointer input is given on WESTON_OUTPUT_DISPLAY (the X server weston draws into).
start_weston() {
  local runtime="$RUNTIME/weston"
  mkdir -p "$runtime"; chmod 700 "$runtime"
  WESTON_OUTPUT_DISPLAY=$DISPLAY
  env -u WAYLAND_DISPLAY HOME="$runtime" XDG_RUNTIME_DIR="$runtime" \
    weston --backend=x11-backend.so --use-pixman --xwayland --idle-time=0 --socket=orvelle-test \
      --width=1200 --height=760 --log="$WORK/weston.log" >"$WORK/weston.out" 2>&1 &
  PIDS+=($!)
  wait_until 15 "weston's XWayland display" grep -q 'xserver listening on display' "$WORK/weston.log"
  export DISPLAY=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$WORK/weston.log" | tail -1)
  # XWayland itself starts with its first client.
  wait_until 15 "XWayland" xdpyinfo -display "$DISPLAY" >/dev/null 2>&1
  # Weston's X11 backend moves its pointer by the difference between motion events and
  # learns where the pointer is only when it enters the output window. Its window opens
  # under the pointer, so whether it heard of that entry is luck; until it does, its pointer
  # is elsewhere than the one given here. Take the pointer out of the window and back in
  # (the pauses give the backend time to handle each crossing: it shows no sign of having).
  DISPLAY="$WESTON_OUTPUT_DISPLAY" xdotool mousemove 1270 790 sleep 0.2 mousemove 600 380 sleep 0.2
  log "weston on $WESTON_OUTPUT_DISPLAY, XWayland on $DISPLAY"
}

# start_mutter: GNOME's compositor nested in the X server (a window on it, software
# rendering) with XWayland, on a private session bus. The program's windows then live on
# XWayland's display, which becomes DISPLAY (with its X authority), while pointer and keys
# are given on COMPOSITOR_OUTPUT_DISPLAY; Wayland-native clients run with wayland_client.
# XWayland takes the first free display number: run it in a private namespace (see
# test_drag_out_mutter.sh).
start_mutter() {
  MUTTER_RUNTIME="$RUNTIME/mutter"
  mkdir -p "$MUTTER_RUNTIME/home"; chmod 700 "$MUTTER_RUNTIME"
  COMPOSITOR_OUTPUT_DISPLAY=$DISPLAY
  dbus-daemon --session --nofork --address="unix:path=$MUTTER_RUNTIME/bus" >"$WORK/dbus.log" 2>&1 &
  PIDS+=($!)
  wait_until 10 "the session bus" test -S "$MUTTER_RUNTIME/bus"
  env -u WAYLAND_DISPLAY -u XAUTHORITY HOME="$MUTTER_RUNTIME/home" XDG_RUNTIME_DIR="$MUTTER_RUNTIME" \
    DBUS_SESSION_BUS_ADDRESS="unix:path=$MUTTER_RUNTIME/bus" GSETTINGS_BACKEND=memory \
    mutter --nested --wayland --wayland-display=orvelle-test --sm-disable >"$WORK/mutter.log" 2>&1 &
  PIDS+=($!)
  wait_until 20 "mutter's XWayland display" grep -q 'Using public X11 display' "$WORK/mutter.log"
  export DISPLAY=$(sed -n 's/.*Using public X11 display \(:[0-9]*\).*/\1/p' "$WORK/mutter.log" | tail -1)
  wait_until 10 "XWayland's X authority" sh -c "ls '$MUTTER_RUNTIME'/.mutter-Xwaylandauth.* >/dev/null 2>&1"
  export XAUTHORITY=$(ls "$MUTTER_RUNTIME"/.mutter-Xwaylandauth.* | head -1)
  wait_until 20 "XWayland" sh -c "xdpyinfo >/dev/null 2>&1"
  log "mutter on $COMPOSITOR_OUTPUT_DISPLAY, XWayland on $DISPLAY"
}

# wayland_client <command...>: runs a command as a Wayland-native client of the nested mutter.
wayland_client() {
  env -u DISPLAY GDK_BACKEND=wayland WAYLAND_DISPLAY=orvelle-test XDG_RUNTIME_DIR="$MUTTER_RUNTIME" "$@"
}

# (The server shares no memory with its clients: its memfd transfer aborts it now and then
# with several servers running, and a server in another PID namespace removes shared-memory
# segments whose owner it cannot see.)
start_pulse() {
  local runtime="$RUNTIME/pulse"
  mkdir -p "$runtime"
  HOME="$runtime" XDG_RUNTIME_DIR="$runtime" XDG_CONFIG_HOME="$runtime" PULSE_RUNTIME_PATH="$runtime" \
    PULSE_STATE_PATH="$runtime" \
    pulseaudio -n --daemonize=no --exit-idle-time=-1 --log-target=stderr --log-level=error --disable-shm=yes \
      --load="module-null-sink sink_name=$SINK channels=2 rate=48000" \
      --load="module-native-protocol-unix auth-anonymous=1 socket=$runtime/native" \
      >"$WORK/pulse.log" 2>&1 &
  PIDS+=($!)
  export PULSE_SERVER="unix:$runtime/native"
  wait_until 10 "the sound server" sh -c 'pactl info >/dev/null 2>&1'
  log "sound server at $PULSE_SERVER"
}

# start_pipewire: the PipeWire stack of a desktop (a session bus, pipewire, wireplumber and
# pipewire-pulse) with the null sink as its default output; PulseAudio clients reach it through
# PULSE_SERVER and PipeWire clients (the program among them) through PIPEWIRE_REMOTE.
start_pipewire() {
  local runtime="$RUNTIME/pipewire"
  mkdir -p "$runtime"; chmod 700 "$runtime"
  local run=(env -u PIPEWIRE_REMOTE HOME="$runtime" XDG_RUNTIME_DIR="$runtime" XDG_CONFIG_HOME="$runtime"
             XDG_STATE_HOME="$runtime" PULSE_RUNTIME_PATH="$runtime" PULSE_STATE_PATH="$runtime"
             DBUS_SESSION_BUS_ADDRESS="unix:path=$runtime/bus")
  "${run[@]}" dbus-daemon --session --nofork --nopidfile --address="unix:path=$runtime/bus" >"$WORK/dbus.log" 2>&1 &
  PIDS+=($!)
  wait_until 10 "the session bus" test -S "$runtime/bus"
  "${run[@]}" pipewire >"$WORK/pipewire.log" 2>&1 &
  PIDS+=($!)
  wait_until 10 "pipewire" test -S "$runtime/pipewire-0"
  "${run[@]}" wireplumber >"$WORK/wireplumber.log" 2>&1 &
  PIDS+=($!)
  "${run[@]}" pipewire-pulse >"$WORK/pipewire-pulse.log" 2>&1 &
  PIDS+=($!)
  export PULSE_SERVER="unix:$runtime/native"
  export PIPEWIRE_REMOTE="$runtime/pipewire-0"
  wait_until 10 "pipewire-pulse" sh -c 'pactl info >/dev/null 2>&1'
  pactl load-module module-null-sink sink_name=$SINK channels=2 rate=48000 >/dev/null
  wait_until 10 "the null sink as the default" sh -c "[ \"\$(pactl get-default-sink)\" = $SINK ]"
  log "PipeWire at $PIPEWIRE_REMOTE, its PulseAudio service at $PULSE_SERVER"
}

# The program's home folder (kept with the logs) and its runtime folder (its instance socket
# and drag files).
APP_RUNTIME="$RUNTIME/app"
make_app_folders() {
  mkdir -p "$WORK/home" "$APP_RUNTIME"
  chmod 700 "$APP_RUNTIME"
}

# start_app [program arguments...]: starts the program with a private HOME and waits for its window.
# It gets the session bus APP_BUS when that is set, else none.
# Its drag files go to a private runtime folder: every start empties the drag-file folder,
# so programs started by other tests must not share it.
start_app() {
  make_app_folders
  : >"$STATUS_LOG"
  # No desktop's session bus (its portal would show its dialogs elsewhere): only APP_BUS, when set.
  local bus=()
  [ -z "${APP_BUS:-}" ] || bus=(DBUS_SESSION_BUS_ADDRESS="$APP_BUS")
  env -u XDG_CONFIG_HOME -u DBUS_SESSION_BUS_ADDRESS "${bus[@]}" HOME="$WORK/home" XDG_RUNTIME_DIR="$APP_RUNTIME" \
    ORVELLE_STATUS_LOG="$STATUS_LOG" "$APP" "$@" >>"$WORK/app.log" 2>&1 &
  APP_PID=$!
  PIDS+=("$APP_PID")
  wait_until 15 "the Orvelle window" find_window
  wait_until 10 "the program's first status" test -s "$STATUS_LOG"
  APP_DISPLAY=$DISPLAY
  log "Orvelle window $WIN at $(window_geometry)"
}

find_window() {
  WIN=$(xdotool search --onlyvisible --name '^Orvelle$' 2>/dev/null | head -1)
  [ -n "$WIN" ]
}

# Quits through Ctrl+Q (pressed once: a shortcut must work the first time) and waits for
# the process to end.
quit_app() {
  focus_app
  DISPLAY="${POINTER_DISPLAY:-$DISPLAY}" xdotool key ctrl+q
  wait_until 10 "Orvelle to quit on Ctrl+Q" sh -c "! kill -0 $APP_PID 2>/dev/null"
  expect_clean_exit "$APP_PID" Orvelle
}

# expect_clean_exit PID NAME: the (already ended) program exited with status 0 and no
# sanitizer has reported anything so far.
expect_clean_exit() {
  local code=0 report
  wait "$1" 2>/dev/null || code=$?
  [ "$code" -eq 0 ] || fail "$2 exited with status $code"
  report=$(sanitizer_logs)
  [ -z "$report" ] || fail "$2: sanitizer report in $report"
  log "$2 quit"
}

# "X Y WIDTH HEIGHT" of the program's window.
window_geometry() {
  xwininfo -id "$WIN" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} /Width:/ {w=$NF} /Height:/ {h=$NF} END {print x, y, w, h}'
}

read_geometry() { read -r WX WY WW WH < <(window_geometry); }

# Reads the geometry once the window has stopped moving (two equal reads 0.2 s apart, at
# most 3 s): a loaded machine may still be handling the last motion events of a drag.
settle_geometry() {
  local previous="" current deadline=$((SECONDS + 3))
  while :; do
    current="$(window_geometry)"
    [ "$current" = "$previous" ] && break
    [ "$SECONDS" -ge "$deadline" ] && break
    previous="$current"
    sleep 0.2
  done
  read -r WX WY WW WH <<<"$current"
}

# A point on the current skin's drag handle, at half size: KAL's grip, or Punk Dog's head;
# a script showing another skin names a point of its handle in design pixels with
# HANDLE_DESIGN="x y".
handle_point() {
  read_geometry
  if [ -n "${HANDLE_DESIGN:-}" ]; then
    set -- $HANDLE_DESIGN
    HX=$((WX + $1 * WW / 1160)); HY=$((WY + $2 * WW / 1160))
  elif [ "$WH" -gt 200 ]; then HX=$((WX + 75)); HY=$((WY + 60)); else HX=$((WX + 25)); HY=$((WY + 50)); fi
}

# True when the window under the pointer is Orvelle's, or the frame a window manager put
# around it (a skin with transparent parts lets the pointer through until its next check of
# where the pointer is, and a new window makes that check once it is running).
# (Asked on the display the program's window is on, APP_DISPLAY, whichever display the
# pointer is moved on: a nested compositor's XWayland learns of the pointer from it.)
pointer_on_app() {
  local under window parent root
  local -x DISPLAY="${APP_DISPLAY:-$DISPLAY}"
  under=$(xdotool getmouselocation --shell 2>/dev/null | sed -n 's/^WINDOW=//p')
  root=$(xwininfo -root | awk '/Window id:/ {print $4}')
  window=$(printf '0x%x' "$WIN")
  while [ -n "$window" ] && [ "$((window))" != "$((root))" ]; do
    [ "$((window))" = "${under:-0}" ] && return 0
    parent=$(xwininfo -tree -id "$window" 2>/dev/null | awk '/Parent window id:/ {print $4}')
    window="$parent"
  done
  return 1
}

# point_at X Y: puts the pointer there (on the program's window) and waits until the
# window has it. (POINTER_DISPLAY, when set, takes pointer and keys: a nested compositor's
# display.)
point_at() {
  DISPLAY="${POINTER_DISPLAY:-$DISPLAY}" xdotool mousemove "$1" "$2"
  wait_until 5 "the window to take the pointer at $1,$2" pointer_on_app
}

# Puts the pointer on the drag handle (sets HX HY) and waits until the window has it there.
point_at_handle() {
  handle_point
  point_at $HX $HY
}

# True while the save dialog (DIALOG, its window) has the keyboard.
dialog_has_keyboard() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$DIALOG" ]; }

# True while the program's window has the keyboard.
app_has_keyboard() { [ "$(DISPLAY="${APP_DISPLAY:-$DISPLAY}" xdotool getwindowfocus 2>/dev/null)" = "$WIN" ]; }

# Clicks the drag handle (gives the window the keyboard) without moving the window.
focus_app() {
  point_at_handle
  DISPLAY="${POINTER_DISPLAY:-$DISPLAY}" xdotool click 1
  wait_until 5 "the window to take the keyboard" app_has_keyboard
}

status_contains() { grep -qxF "$1" "$STATUS_LOG"; }
last_status() { tail -n 1 "$STATUS_LOG"; }
last_status_is() { [ "$(last_status)" = "$1" ]; }

# A selection's description, as the status line gives it ("12.30s - 14.80s   2.50s").
is_description() { grep -Eq '^[0-9.]+s - [0-9.]+s' <<<"$1"; }

# mark_status, a drag that selects, then wait_for_selection: waits until the status line
# describes a selection made since the mark and its length has stopped changing (a slow
# build may still be working through the drag's last motions; while listening, the times
# move on with the audio but the length stays), and sets DESCRIPTION to it.
wait_for_selection() {
  SELECTION_LENGTH=""; SELECTION_STEADY_LOOKS=0
  wait_until "${1:-10}" "a selection since the mark" selection_settled
  DESCRIPTION=$(last_status)
}
selection_settled() {
  local length
  [ "$(wc -l <"$STATUS_LOG")" -gt "$STATUS_MARK" ] && is_description "$(last_status)" || return 1
  length=$(last_status | awk '{ print $NF }')
  if [ "$length" = "$SELECTION_LENGTH" ]; then
    SELECTION_STEADY_LOOKS=$((SELECTION_STEADY_LOOKS + 1))
  else
    SELECTION_LENGTH=$length; SELECTION_STEADY_LOOKS=0
  fi
  [ "$SELECTION_STEADY_LOOKS" -ge 2 ]
}

# mark_status, then an action, then wait_for_new_status TEXT: TEXT appeared after the mark.
mark_status() { STATUS_MARK=$(wc -l <"$STATUS_LOG"); }
status_since_mark() { tail -n +$((STATUS_MARK + 1)) "$STATUS_LOG" | grep -qxF "$1"; }
wait_for_new_status() { wait_until "${2:-10}" "new status \"$1\"" status_since_mark "$1"; log "status: $1"; }

wait_for_status() { wait_until "${2:-10}" "status \"$1\"" status_contains "$1"; log "status: $1"; }
wait_for_last_status() { wait_until "${2:-10}" "last status \"$1\"" last_status_is "$1"; log "status now: $1"; }

screenshot() { import -window root "$WORK/$1.png"; echo "$WORK/$1.png"; }

# wait_for_still_picture <name> <width> <height> <x> <y>: waits until two screenshots in a
# row show the same pixels in that region (a repaint asked for has been drawn; the
# picture stands still while paused), keeping the last one as <name>.png in SHOT.
wait_for_still_picture() {
  STILL_PREVIOUS=""
  wait_until 10 "the picture of $1 to stand still" picture_repeats "$@"
}
picture_repeats() {
  local current
  SHOT=$(screenshot "$1")
  current=$(convert "$SHOT" -crop "$2x$3+$4+$5" +repage rgb:- | md5sum)
  [ "$current" = "$STILL_PREVIOUS" ] && return 0
  STILL_PREVIOUS=$current
  return 1
}

# pixel <png> <x> <y> -> "R G B" (0..255)
pixel() {
  convert "$1" -format '%[fx:int(255*p{'"$2"','"$3"'}.r)] %[fx:int(255*p{'"$2"','"$3"'}.g)] %[fx:int(255*p{'"$2"','"$3"'}.b)]\n' info:
}

# drag_on <display> x1 y1 x2 y2: a drag given on another X display (a nested compositor's).
drag_on() {
  local display="$1"; shift
  DISPLAY="$display" drag "$@"
}

# The pace of a drag (time is the subject here: how fast a hand moves): a pause after each
# motion step, and a rest on the end point before the release, which also gives a drop
# target the time an XDND exchange over the last position takes. Stretched like the rest.
DRAG_STEP_SECONDS=0.12
DRAG_REST_SECONDS=0.4
stretched_seconds() { awk -v s="$1" -v f="$E2E_SLOWDOWN" 'BEGIN { print s * f }'; }

# Drags with the left button from (x1, y1), a point on the program's window, to (x2, y2) in
# small steps, given as one xdotool command so the pace holds on a loaded machine.
drag() {
  local x1=$1 y1=$2 x2=$3 y2=$4 steps=${5:-12} i pace rest
  pace=$(stretched_seconds $DRAG_STEP_SECONDS)
  rest=$(stretched_seconds $DRAG_REST_SECONDS)
  xdotool mousemove "$x1" "$y1"
  wait_until 5 "the window to take the pointer at $x1,$y1" pointer_on_app
  local gesture=(mousedown 1 sleep "$pace")
  for i in $(seq 1 "$steps"); do
    gesture+=(mousemove $((x1 + (x2 - x1) * i / steps)) $((y1 + (y2 - y1) * i / steps)) sleep "$pace")
  done
  # Rest on the end point, then nudge off it and back, so the last motion the program
  # handles before the release is the end point even when it is running behind.
  gesture+=(sleep "$rest" mousemove_relative -- 1 0 sleep "$pace" mousemove "$x2" "$y2" sleep "$rest" mouseup 1)
  xdotool "${gesture[@]}"
}

# KAL at half size (the plot from WX + 61 over 511 columns, the row above the centre line
# at WY + 25): true when the newest columns show waveform ink, i.e. audio played just now
# has been captured and drawn.
kal_ink_at_newest_end() {
  read_geometry
  convert "$(DISPLAY="${POINTER_DISPLAY:-$DISPLAY}" screenshot newest)" -crop "60x1+$((WX + 61 + 451))+$((WY + 25))" -depth 8 txt:- |
    awk -F'[ ,:()]+' 'NR > 1 && $4 < 100 { found = 1 } END { exit !found }'
}

# pixel_on <display> <x> <y>: "R G B" of one screen point of that display.
pixel_on() {
  DISPLAY="$1" import -window root -crop "1x1+$2+$3" -depth 8 txt:- |
    sed -n '2s/^[^(]*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3/p'
}

# Plays a tone burst into the null sink: play_burst <seconds> <amplitude>.
play_burst() {
  sox -n -r 48000 -c 2 -b 16 "$WORK/burst.wav" synth "$1" sine 1000 vol "$2"
  paplay -d "$SINK" "$WORK/burst.wav"
}

# Plays a steady tone into the null sink in the background: play_tone <seconds> <amplitude>.
play_tone() {
  sox -n -r 48000 -c 2 -b 16 "$WORK/tone.wav" synth "$1" sine 330 vol "$2"
  paplay -d "$SINK" "$WORK/tone.wav" &
  PIDS+=($!)
}

# app_usage <seconds>: CPU time of the running program over that many seconds as a share of
# one core, and its largest resident size sampled once a second: prints "PERCENT MEGABYTES".
app_usage() {
  local seconds="$1" hz before after peak=0 rss i
  hz=$(getconf CLK_TCK)
  before=$(awk '{ print $14 + $15 }' "/proc/$APP_PID/stat")
  for i in $(seq "$seconds"); do
    sleep 1
    rss=$(awk '/^VmRSS:/ { print $2 }' "/proc/$APP_PID/status")
    [ "$rss" -gt "$peak" ] && peak=$rss
  done
  after=$(awk '{ print $14 + $15 }' "/proc/$APP_PID/stat")
  awk -v t=$((after - before)) -v hz="$hz" -v s="$seconds" -v kb="$peak" \
    'BEGIN { printf "%.2f %.1f\n", 100 * t / hz / s, kb / 1024 }'
}
