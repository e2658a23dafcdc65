# The window as a user handles it (sourced by test_window.sh and test_window_openbox.sh after
# the X server, and perhaps a window manager, are up): moving it snaps to the work-area edges,
# the resize grip rescales it proportionally between a third and the full design size, and
# the right-click menu on the drag handle switches skins and makes one the default, which the
# next start uses.

start_pulse
start_app
wait_for_status "ALWAYS LISTENING"
read_geometry
[ "$WW $WH" = "580 109" ] || fail "KAL should open at 580 x 109, got $WW x $WH"

HANDLE_DX=25; HANDLE_DY=50

# --- Moving: within 18 pixels of the left edge it snaps; at 40 it stays.
window_at() { read_geometry && [ "$WX" = "$1" ] && [ "$WY" = "$2" ]; }
# move_window_to <x> <y> <expected x> <expected y>: drags the handle so the window would land
# at x,y, then waits (stretched) for it to be at the expected place; a slow build may still
# be working through the drag's motion when the button goes up.
move_window_to() {
  settle_geometry
  drag $((WX + HANDLE_DX)) $((WY + HANDLE_DY)) $(($1 + HANDLE_DX)) $(($2 + HANDLE_DY))
  wait_until_quiet 5 window_at "$3" "$4" || true
  settle_geometry
}
move_window_to 10 200 0 200
[ "$WX" = 0 ] && [ "$WY" = 200 ] || fail "near the left edge the window should snap to x 0, is at $WX,$WY"
move_window_to 40 200 40 200
[ "$WX" = 40 ] || fail "40 pixels from the edge the window should stay at 40, is at $WX"
move_window_to 300 680 300 $((800 - WH))
[ "$WY" = $((800 - WH)) ] || fail "near the bottom the window should sit on it, is at y $WY"
move_window_to 5 5 0 0
[ "$WX $WY" = "0 0" ] || fail "near the corner the window should sit in it, is at $WX,$WY"
log "moving snaps to the edges"

# --- Rescaling with the grip (design 1145, 202, 14 x 15 at scale 0.5, grown by 4 pixels).
grip_drag() {   # grip_drag <dx> <dy> from the grip's centre
  settle_geometry
  local gx=$((WX + WW - 5)) gy=$((WY + WH - 5))
  drag $gx $gy $((gx + $1)) $((gy + $2)) 16
  settle_geometry
}
grip_drag 200 3
[ "$WW $WH" = "780 147" ] || fail "a 200-pixel grip drag should give 780 x 147, got $WW x $WH"
grip_drag 2 2
[ "$WW $WH" = "780 147" ] || fail "a drag inside the dead zone changed the size to $WW x $WH"
# First +40, +10 (the horizontal axis is chosen), then far down: only the width counts.
# (The pauses are the gesture's pace.)
read_geometry
GX=$((WX + WW - 5)); GY=$((WY + WH - 5))
xdotool mousemove $GX $GY mousedown 1; sleep 0.2
for step in 1 2 3 4; do xdotool mousemove $((GX + 10 * step)) $((GY + 2 * step)); sleep 0.05; done
for step in 1 2 3 4 5 6; do xdotool mousemove $((GX + 40)) $((GY + 8 + 50 * step)); sleep 0.05; done
sleep 0.2; xdotool mouseup 1
settle_geometry
[ "$WW $WH" = "820 154" ] || fail "the horizontal axis should stay locked: expected 820 x 154, got $WW x $WH"
grip_drag 420 0
[ "$WW $WH" = "1160 218" ] || fail "the grip should stop at the full design size, got $WW x $WH"
shot=$(screenshot full_size)
grip_drag -1100 0
[ "$WW $WH" = "387 73" ] || fail "the grip should stop at a third of the design size, got $WW x $WH"
grip_drag 193 0
[ "$WW $WH" = "580 109" ] || fail "back to half size: got $WW x $WH"
log "rescaling keeps the aspect ratio and the limits"

# --- The right-click menu on the drag handle.
SETTINGS="$WORK/home/.config/Sondrel/Sondrel.settings"
# Visible popup menu windows (JUCE names them "menu").
menu_windows() { xdotool search --onlyvisible --name '^menu$' 2>/dev/null || true; }
menus_open() { [ "$(menu_windows | wc -l)" -ge "$1" ]; }
menus_closed() { ! menus_open 1; }
top_left_of() { xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} END {print x, y}'; }

# Right-clicks the handle and waits for the menu (MENU: its window). The menu opens where
# the pointer is when the program gets to the click, which a slow build may do late: MX MY
# is the pointer position the menu's rows are measured from, read back from the menu.
open_menu() {
  point_at_handle
  xdotool click 3
  wait_until 10 "the menu" menus_open 1
  MENU=$(menu_windows | head -1)
  read -r MX MY < <(top_left_of "$MENU")
  MY=$((MY - 1))
}
# Menu entries are chosen with the keys once the menu is open: keys act in order however
# late a loaded machine handles them, where JUCE's menus follow the pointer on a timer.
# (Down highlights the first row; Right opens a row's submenu on its first row.)
menu_keys() { [ $# -eq 0 ] || xdotool key --delay 100 "$@"; }
menu_keys_then_close() {   # menu_keys_then_close <shot name> <keys...>
  local shot=$1; shift
  menu_keys "$@"
  sleep 0.3
  screenshot "$shot" >/dev/null
  menu_keys Return
  wait_until 10 "the menu to close" menus_closed
}
# The skin submenu's rows: KAL, Punk Dog, make default (the separator is skipped).
choose_skin_menu_item() {   # choose_skin_menu_item <row>: 0 KAL, 1 Punk Dog, 2 make default
  open_menu
  local downs=()
  for ((i = 0; i < $1; i++)); do downs+=(Down); done
  menu_keys Down Right
  wait_until 10 "the skin submenu" menus_open 2
  menu_keys_then_close "menu_$1" "${downs[@]}"
}
window_size_is() { read_geometry && [ "$WW $WH" = "$1 $2" ]; }

choose_skin_menu_item 2
wait_until 5 "the settings file" grep -q 'defaultSkin' "$SETTINGS"
grep -q 'name="defaultSkin" val="kal"' "$SETTINGS" || fail "the default should be kal: $(cat "$SETTINGS")"
log "the menu made KAL the default"

choose_skin_menu_item 1
wait_until_quiet 10 window_size_is 580 238 || true
read_geometry
if [ "$WH" = 109 ]; then
  log "Punk Dog is not part of this build; skipping its menu steps"
  quit_app
  start_app --skin=kal
  read_geometry
  [ "$WW $WH" = "580 109" ] || fail "the restart should show KAL"
else
  [ "$WW $WH" = "580 238" ] || fail "Punk Dog should show at 580 x 238, got $WW x $WH"
  screenshot punkdog >/dev/null
  choose_skin_menu_item 2
  wait_until 5 "punkdog in the settings" grep -q 'name="defaultSkin" val="punkdog"' "$SETTINGS"
  log "the menu made Punk Dog the default"
  quit_app
  start_app
  read_geometry
  [ "$WW $WH" = "580 238" ] || fail "the restart should show the default Punk Dog, got $WW x $WH"
  quit_app
  start_app --skin=kal
  read_geometry
  [ "$WW $WH" = "580 109" ] || fail "--skin=kal should win over the default, got $WW x $WH"
  grep -q 'name="defaultSkin" val="punkdog"' "$SETTINGS" || fail "the command line must not change the default"
  quit_app
  start_app --SKIN=PunkDog
  read_geometry
  [ "$WW $WH" = "580 238" ] || fail "--SKIN=PunkDog should start Punk Dog, got $WW x $WH"
  choose_skin_menu_item 0
  wait_until_quiet 10 window_size_is 580 109 || fail "the menu should switch back to KAL, got $WW x $WH"
fi

# The help box from the second menu.
open_menu
menu_keys Down Down Right
wait_until 10 "the help submenu" menus_open 2
menu_keys_then_close help_menu
wait_until 10 "the help box" sh -c 'xdotool search --onlyvisible --name "使用说明" >/dev/null 2>&1'
screenshot help >/dev/null
log "help box shown"
xdotool key Return
wait_until 10 "the help box to close" sh -c '! xdotool search --onlyvisible --name "使用说明" >/dev/null 2>&1'

quit_app
log "PASS"
