# Start at login as a user meets it: the program, kept in a folder whose name needs quoting
# and started from another folder by its bare name through a relative PATH entry (so neither
# the folder it runs in nor the name it was given says where it is), turns it on from its
# right-click menu. The entry it writes is a valid desktop entry naming the program by its real path,
# and the session's launcher (GLib's, as GNOME's session uses) starts the program from it.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

start_x
start_pulse
make_app_folders

PROGRAMS="$WORK/my programs"
PROGRAM="$PROGRAMS/Orvelle"
CONFIG="$WORK/config"
ENTRY="$CONFIG/autostart/app.orvelle.Orvelle.desktop"
mkdir -p "$PROGRAMS" "$WORK/elsewhere"
cp "$APP" "$PROGRAM"
# No session bus: the launcher would otherwise start one of its own for the X display.
session_environment=(HOME="$WORK/home" XDG_CONFIG_HOME="$CONFIG" XDG_RUNTIME_DIR="$APP_RUNTIME"
                     ORVELLE_STATUS_LOG="$STATUS_LOG" DBUS_SESSION_BUS_ADDRESS="unix:path=$RUNTIME/no-bus")

: >"$STATUS_LOG"
(cd "$WORK/elsewhere" && PATH="../my programs:$PATH" exec env "${session_environment[@]}" Orvelle) >>"$WORK/app.log" 2>&1 &
APP_PID=$!
PIDS+=("$APP_PID")
wait_until 15 "the Orvelle window" find_window
wait_for_status "ALWAYS LISTENING"
APP_DISPLAY=$DISPLAY
[ "$(readlink "/proc/$APP_PID/exe")" = "$PROGRAM" ] || fail "started $(readlink "/proc/$APP_PID/exe") instead"
log "Orvelle started as Orvelle from $WORK/elsewhere through PATH=../my programs"

# The skin menu's last row is start at login (Up from its first row wraps to it).
menu_windows() { xdotool search --onlyvisible --name '^menu$' 2>/dev/null || true; }
menus_open() { [ "$(menu_windows | wc -l)" -ge "$1" ]; }
point_at_handle
xdotool click 3
wait_until 10 "the menu" menus_open 1
xdotool key --delay 100 Down Right
wait_until 10 "the skin submenu" menus_open 2
xdotool key --delay 100 Up Return
wait_until 10 "the start-at-login entry" test -s "$ENTRY"
log "the menu wrote $ENTRY"

desktop-file-validate "$ENTRY" || fail "the entry does not validate: $(cat -A "$ENTRY")"
! grep -q $'\r' "$ENTRY" || fail "the entry has carriage returns"
expected="Exec=\"$PROGRAM\" --skin=kal"
grep -qxF "$expected" "$ENTRY" || fail "expected the line $expected, the entry is: $(cat "$ENTRY")"
log "the entry validates and names the program by its real path"

focus_app
xdotool key ctrl+q
wait_until 10 "Orvelle to quit on Ctrl+Q" sh -c "! kill -0 $APP_PID 2>/dev/null"
expect_clean_exit "$APP_PID" Orvelle

# What the session does at login.
: >"$STATUS_LOG"
WIN=""
(cd / && env "${session_environment[@]}" gio launch "$ENTRY") >>"$WORK/app.log" 2>&1 || fail "gio launch failed"
wait_until 15 "the Orvelle window started from the entry" find_window
LAUNCHED=$(xdotool getwindowpid "$WIN")
PIDS+=("$LAUNCHED")
[ "$(readlink "/proc/$LAUNCHED/exe")" = "$PROGRAM" ] || fail "the entry started $(readlink "/proc/$LAUNCHED/exe")"
tr '\0' ' ' <"/proc/$LAUNCHED/cmdline" | grep -qF -- "--skin=kal" || fail "the entry did not pass the skin"
wait_for_status "ALWAYS LISTENING"
log "the entry started the program (process $LAUNCHED)"

focus_app
xdotool key ctrl+q
wait_until 10 "the started Orvelle to quit on Ctrl+Q" sh -c "! kill -0 $LAUNCHED 2>/dev/null"
log "PASS"
