# A second start brings the running window forward the way a window manager accepts without
# complaint: as an application, with the time of the user's request (the launch time in
# DESKTOP_STARTUP_ID when the launcher gave one, else the X server's time now), and it ends
# the launch's startup notification. Under openbox, whose debug log names every
# _NET_ACTIVE_WINDOW request and flags one that is missing its timestamp.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

LAUNCH_TIME=12345
STARTUP_ID='launcher/orvelle-7-"host"_TIME'$LAUNCH_TIME

start_x
openbox --sm-disable --debug >"$WORK/openbox.log" 2>&1 &
PIDS+=($!)
wait_until 10 "openbox" sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"'
start_pulse
start_app
wait_for_status "ALWAYS LISTENING"
WIN_HEX=$(printf '0x%x' "$WIN")
# Startup-notification messages go to the root window's property listeners.
xev -root -event property >"$WORK/root-events.log" 2>&1 &
PIDS+=($!)

active_window() { xprop -root _NET_ACTIVE_WINDOW | awk '{ print $NF }'; }
other_is_active() { [ "$(active_window)" != "$WIN_HEX" ] && [ "$(active_window)" != "0x0" ]; }
app_is_active() { [ "$(active_window)" = "$WIN_HEX" ]; }
user_time() { xprop -id "$WIN" _NET_WM_USER_TIME | awk '{ print $NF }'; }

# second_start [environment...]: a second start of the program, which must succeed.
second_start() {
  env -u XDG_CONFIG_HOME -u DESKTOP_STARTUP_ID HOME="$WORK/home" XDG_RUNTIME_DIR="$APP_RUNTIME" "$@" \
    timeout 60 "$APP" >>"$WORK/second.log" 2>&1 || fail "the second start failed: $(cat "$WORK/second.log")"
}

# expect_activation <what>: another program's window had the keyboard; a second start has
# made Orvelle's the active window with an application's request that openbox took as
# carrying a timestamp.
expect_activation() {
  wait_until 10 "Orvelle's window to come forward ($1)" app_is_active
  local requests
  requests=$(tail -n +$((OPENBOX_MARK + 1)) "$WORK/openbox.log")
  grep -qF "net_active_window for $WIN_HEX source=application" <<<"$requests" ||
    fail "$1: no activation request as an application: $requests"
  ! grep -q "missing a timestamp" <<<"$requests" || fail "$1: the activation had no timestamp: $requests"
  log "$1: Orvelle came forward, asked for as an application with a timestamp"
}

other_program_takes_keyboard() {
  xmessage -center "another program" &
  OTHER=$!
  PIDS+=($OTHER)
  wait_until 10 "the other program to have the keyboard" other_is_active
  OPENBOX_MARK=$(wc -l <"$WORK/openbox.log")
}

other_program_takes_keyboard
second_start
expect_activation "without a startup id"
[ "$(user_time)" -gt 0 ] || fail "the window's user time should be the server's time, is $(user_time)"
kill "$OTHER"

other_program_takes_keyboard
second_start DESKTOP_STARTUP_ID="$STARTUP_ID"
expect_activation "with a startup id"
[ "$(user_time)" = "$LAUNCH_TIME" ] || fail "the activation should carry the launch time $LAUNCH_TIME, had $(user_time)"
wait_until 10 "the startup notification's remove message" grep -q "_NET_STARTUP_INFO_BEGIN" "$WORK/root-events.log"
kill "$OTHER"

quit_app
log "PASS"
