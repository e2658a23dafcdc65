# Run by hand: bash tests/wayland/move_under_weston.sh build/release/Orvelle build/release
# (not yet in the suite: about one run in four the first drag under weston does not move the
# window, which is still being looked into).
# Under a Wayland compositor that ignores a client's own window moves (weston, through
# XWayland), dragging the handle still moves the window: the first drag finds out that the
# program's moves are ignored and hands the drag to the compositor, later drags go to it at
# once. (weston and Xwayland come from scripts/setup --test.)
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/lib.sh"

start_x
start_pulse
start_weston

# drag_handle <dx> <dy>: drags the KAL handle (at half size) by the offset in 40 steps over
# two seconds, resting at the end.
drag_handle() {
  read_geometry
  local x=$((WX + 26)) y=$((WY + 53))
  drag_on "$WESTON_OUTPUT_DISPLAY" "$x" "$y" $((x + $1)) $((y + $2)) 40
}

start_app
read_geometry
log "window at $WX,$WY"
START_X=$WX; START_Y=$WY

# The first drag finds out, within about half a second, that the compositor ignores the
# program's own moves; the compositor moves the window for the rest of it.
# (A press that weston spends on giving the new window the pointer is tried again.)
moved_by() { read_geometry; [ $((WX - START_X)) -ge $(($1 - 6)) ] && [ $((WY - START_Y)) -ge $(($2 - 6)) ]; }
drag_handle 200 120
if ! wait_until_quiet 5 moved_by 60 36; then
  log "the first drag did not take hold; dragging again"
  drag_handle 200 120
fi
wait_until 5 "the first drag to move the window" moved_by 60 36
log "first drag moved the window to $WX,$WY"

START_X=$WX; START_Y=$WY
# Later drags go to the compositor at once and move the window all the way.
drag_handle 100 60
wait_until 5 "the second drag to move the window" moved_by 90 54
log "second drag moved the window to $WX,$WY"
quit_app
