# The window comes back where the user left it and at the size they gave it: moved and
# rescaled with the pointer, quit, started again (also under a window manager), it is at the
# same place and size. On a smaller screen, where that place would be off the screen, it
# starts on the screen.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

HANDLE_DX=25; HANDLE_DY=50   # a point on KAL's drag handle
TARGET_X=420; TARGET_Y=560   # far from the edges (no snapping), and room for the grip to the right
GROW=116                     # a grip drag from 580 to 696 pixels wide: scale 0.6
SETTINGS="$WORK/home/.config/Sondrel/Sondrel.settings"

window_at() { read_geometry && [ "$WX $WY" = "$1 $2" ]; }
window_width_is() { read_geometry && [ "$WW" = "$1" ]; }

start_x
start_pulse
start_app
wait_for_status "ALWAYS LISTENING"
settle_geometry
[ "$WW $WH" = "580 109" ] || fail "KAL should open at 580 x 109, got $WW x $WH"

drag $((WX + HANDLE_DX)) $((WY + HANDLE_DY)) $((TARGET_X + HANDLE_DX)) $((TARGET_Y + HANDLE_DY))
wait_until 10 "the window at $TARGET_X,$TARGET_Y" window_at $TARGET_X $TARGET_Y
settle_geometry
settle_geometry
drag $((WX + WW - 5)) $((WY + WH - 5)) $((WX + WW - 5 + GROW)) $((WY + WH - 5)) 16
wait_until_quiet 10 window_width_is $((580 + GROW)) || fail "the grip drag should make the window $((580 + GROW)) wide: $(window_geometry)"
settle_geometry
PLACED="$WX $WY $WW $WH"
log "placed at $PLACED"
grep -q 'name="windowPosition" val="'"$TARGET_X,$TARGET_Y"'"' "$SETTINGS" ||
  fail "the end of the move should have written the place: $(cat "$SETTINGS")"
quit_app

start_app
settle_geometry
[ "$WX $WY $WW $WH" = "$PLACED" ] || fail "the window should come back at $PLACED, is at $WX $WY $WW $WH"
log "the window came back at $PLACED"
quit_app

# A window manager places it there too.
start_openbox
start_app
settle_geometry
[ "$WX $WY $WW $WH" = "$PLACED" ] || fail "under openbox the window should come back at $PLACED, is at $WX $WY $WW $WH"
log "under openbox too"
quit_app

# The same settings on a smaller screen: the remembered place is off it.
XVFB_SCREEN=800x600x24 start_x
start_app
settle_geometry
log "on the 800 x 600 screen at $WX $WY $WW $WH"
[ "$WW $WH" = "${PLACED#* * }" ] || fail "the window should keep its size ${PLACED#* * }, is $WW x $WH"
[ "$WX" -ge 0 ] && [ "$WY" -ge 0 ] && [ $((WX + WW)) -le 800 ] && [ $((WY + WH)) -le 600 ] ||
  fail "the window should be on the 800 x 600 screen, is at $WX $WY $WW $WH"
quit_app
log "PASS"
