# Under a Wayland compositor that ignores a client's own window moves (weston, through
# XWayland), dragging the handle still moves the window: the first drag finds out that the
# program's moves are ignored and hands the drag to the compositor, later drags go to it at
# once. (weston and Xwayland come from scripts/setup --test.)
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

start_x
start_pulse
start_weston

# drag_handle <dx> <dy>: drags the KAL handle (at half size) by the offset, resting at the end.
drag_handle() {
  read_geometry
  local x=$((WX + 26)) y=$((WY + 53))
  drag_on "$WESTON_OUTPUT_DISPLAY" "$x" "$y" $((x + $1)) $((y + $2))
}

start_app
read_geometry
log "window at $WX,$WY"
START_X=$WX; START_Y=$WY

drag_handle 200 120
moved_by() { read_geometry; [ $((WX - START_X)) -ge $(($1 - 6)) ] && [ $((WY - START_Y)) -ge $(($2 - 6)) ]; }
wait_until 5 "the first drag to move the window" moved_by 150 90
log "first drag moved the window to $WX,$WY"

START_X=$WX; START_Y=$WY
drag_handle 100 60
wait_until 5 "the second drag to move the window" moved_by 90 50
log "second drag moved the window to $WX,$WY"
quit_app
