# Under a Wayland compositor that ignores a client's own window moves (weston, through
# XWayland), dragging the handle still moves the window: the first drag long enough to tell
# finds out that the program's moves are ignored and hands the drag to the compositor, later
# drags go to it at once. A quick flick of the handle before that (too short to tell, but
# the program did ask for a move that never happened) changes nothing. Afterwards the
# right-click menu opens at the pointer, not where the window was before the moves.
# Timing-dependent: weston's X11 backend learns where the pointer is only from motion it
# happens to see (see start_weston), so a drag given while it is still catching up is lost.
source "$(dirname "${BASH_SOURCE[0]}")/private_namespace.sh" "$@"
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

start_x
start_pulse
start_weston

# drag_handle <dx> <dy> [steps]: drags the KAL handle (at half size) by the offset, in 40
# steps over two seconds unless told, resting at the end.
drag_handle() {
  read_geometry
  local x=$((WX + 26)) y=$((WY + 53))
  drag_on "$WESTON_OUTPUT_DISPLAY" "$x" "$y" $((x + $1)) $((y + $2)) "${3:-40}"
}
moved_by() { read_geometry; [ $((WX - START_X)) -ge $(($1 - 6)) ] && [ $((WY - START_Y)) -ge $(($2 - 6)) ]; }

start_app
read_geometry
log "window at $WX,$WY"

# A flick: pressed, moved 30 pixels at once, released.
read_geometry
DISPLAY="$WESTON_OUTPUT_DISPLAY" xdotool mousemove $((WX + 26)) $((WY + 53)) sleep 0.2 mousedown 1 sleep 0.1 \
  mousemove $((WX + 56)) $((WY + 53)) sleep 0.05 mouseup 1
sleep 1   # a while in which the flick may not move the window: time itself
settle_geometry
log "after a flick the window is at $WX,$WY"
START_X=$WX; START_Y=$WY

# The first long drag finds out, within about half a second, that the compositor ignores
# the program's own moves; the compositor moves the window for the rest of it.
drag_handle 200 120
wait_until 5 "the first drag to move the window" moved_by 200 120
log "first drag moved the window to $WX,$WY"

START_X=$WX; START_Y=$WY
# Later drags go to the compositor at once and move the window all the way.
drag_handle 100 60
wait_until 5 "the second drag to move the window" moved_by 100 60
log "second drag moved the window to $WX,$WY"

MENU_X=$((WX + 26)); MENU_Y=$((WY + 53))
POINTER_DISPLAY=$WESTON_OUTPUT_DISPLAY point_at $MENU_X $MENU_Y
DISPLAY="$WESTON_OUTPUT_DISPLAY" xdotool click 3
menu_geometry() { xwininfo -root -tree | awk '$2 == "\"menu\":" { print $(NF-1) }' | head -1; }
menu_open() { xwininfo -root -tree | grep -q '"menu":'; }
menu_closed() { ! menu_open; }
wait_until 5 "the menu" menu_open
# "WxH+X+Y": the menu's corner is at the pointer.
IFS='x+' read -r _ _ MX MY <<<"$(menu_geometry)"
log "menu at $MX,$MY, pointer at $MENU_X,$MENU_Y"
[ $((MX - MENU_X)) -ge -4 ] && [ $((MX - MENU_X)) -le 4 ] && [ $((MY - MENU_Y)) -ge -4 ] && [ $((MY - MENU_Y)) -le 4 ] ||
  fail "the menu opened at $MX,$MY, away from the pointer at $MENU_X,$MENU_Y"
# (Escape closes it; weston hands the keyboard to the menu's surface a moment after it maps,
# so a key sent meanwhile goes to the window under it: a second one is sent then, as a user
# would press it again.)
DISPLAY="$WESTON_OUTPUT_DISPLAY" xdotool key Escape
if ! wait_until_quiet 5 menu_closed; then
  DISPLAY="$WESTON_OUTPUT_DISPLAY" xdotool key Escape
  wait_until 5 "the menu to close" menu_closed
fi
quit_app
