#!/usr/bin/env bash
# What a user sees and presses, under openbox, once without and once with a compositor:
#   - the keys work from the first second (Space pauses before anything was clicked) and
#     again right after a skin switch;
#   - a result ("SNAP ON") shows on a dark plate over the plot for a moment, then goes;
#   - a right-click on the waveform and on every control opens the menu and changes nothing;
#   - the save dialog takes a typed name, and Enter saves it;
#   - an export into a read-only folder shows its error on the plate until the next press;
#   - the context-menu key opens the menu, whose last item quits.
#
#   bash test_messages_menu_focus.sh <path-to-Orvelle> <build-dir>
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

# The save dialog opens in the music folder's Orvelle folder (no export remembered yet).
EXPORT_DIR="$WORK/home/Music/Orvelle"
READ_ONLY_MOUNTED=""
release_export_folder() {
  if [ -n "$READ_ONLY_MOUNTED" ]; then umount "$EXPORT_DIR" 2>/dev/null || true; READ_ONLY_MOUNTED=""; fi
  chmod 755 "$EXPORT_DIR" 2>/dev/null || true
}
trap 'st=$?; set +e; release_export_folder; (exit $st); cleanup' EXIT

# Makes the export folder unwritable: a read-only file system for root (who ignores
# permissions), plain permissions for anyone else.
make_export_folder_read_only() {
  if [ "$(id -u)" = 0 ]; then
    mount -t tmpfs -o ro,size=64k tmpfs "$EXPORT_DIR" || fail "cannot mount a read-only folder as root"
    READ_ONLY_MOUNTED=1
  else
    chmod 555 "$EXPORT_DIR"
  fi
}

# KAL at half size: design point -> screen point (sets PX PY).
at_design() { PX=$((WX + $1 / 2)); PY=$((WY + $2 / 2)); }

# Mean brightness (0..1) of a screen region: region_mean <png> <w> <h> <x> <y>.
region_mean() { convert "$1" -crop "$2x$3+$4+$5" -colorspace Gray -format '%[fx:mean]' info:; }

# The plate straddles the plot's lower edge (design y 126), centred on the plot (design x 633).
plate_mean() {
  local shot
  shot=$(screenshot "$1")
  at_design 633 126
  region_mean "$shot" 60 6 $((PX - 30)) $((PY - 3))
}
darker_by() { awk -v a="$1" -v b="$2" -v d="$3" 'BEGIN { exit !(b < a - d) }'; }

# Pixels that differ between two screenshots inside a region: changed_pixels <a> <b> <w> <h> <x> <y>.
changed_pixels() {
  convert "$1" -crop "$3x$4+$5+$6" +repage "$WORK/crop-a.png"
  convert "$2" -crop "$3x$4+$5+$6" +repage "$WORK/crop-b.png"
  # (compare exits 1 when the images differ)
  { compare -metric AE "$WORK/crop-a.png" "$WORK/crop-b.png" null: 2>&1 || true; } | awk '{ print int($1) }'
}
window_height_is() { find_window && [ "$(xwininfo -id "$WIN" | awk '/Height:/ {print $NF}')" = "$1" ]; }

description_like() { grep -Eq '^[0-9.]+s - [0-9.]+s' <<<"$1"; }
# Status lines since the mark that are neither selection descriptions nor the given texts.
other_statuses_since_mark() {
  tail -n +$((STATUS_MARK + 1)) "$STATUS_LOG" | grep -Ev '^[0-9.]+s - [0-9.]+s' | grep -vxF -e "${1:-}" -e "${2:-}" || true
}

selection_cleared() { ! description_like "$(last_status)"; }
menus_closed() { ! xdotool search --onlyvisible --name '^menu$' >/dev/null 2>&1; }
menus_open() { ! menus_closed; }
save_dialog_has_keyboard() {
  DIALOG=$(xdotool search --onlyvisible --name "Save selected audio" 2>/dev/null | head -1)
  [ -n "$DIALOG" ] && dialog_has_keyboard
}

# A tone burst, selected by a drag over the plot (each step below takes a fresh one: a
# selection leaves the sixty seconds while a slow machine works through the steps).
fresh_selection() {
  focus_app
  xdotool key Escape     # a press inside an older selection would drag it out instead
  wait_until 5 "the selection to clear" selection_cleared
  play_burst 1 0.5
  wait_until 10 "the burst in the waveform" kal_ink_at_newest_end
  mark_status
  drag $((WX + 480)) $((WY + 25)) $((WX + 560)) $((WY + 25))
  wait_for_selection
}

# True once the screen around the pointer differs from BEFORE_MENU by a menu's worth of
# pixels (the menu opens at the pointer, towards whichever side and height JUCE finds room).
menu_drawn() {   # menu_drawn <name> <x> <y>
  local after
  after=$(screenshot "menu-$1")
  MENU_CHANGED=$(changed_pixels "$BEFORE_MENU" "$after" 240 80 $(($2 - 120)) $(($3 - 40)))
  [ "$MENU_CHANGED" -gt 1500 ]
}

right_click_opens_menu_only() {   # right_click_opens_menu_only <name> <x> <y>
  point_at "$2" "$3"
  BEFORE_MENU=$(screenshot "before-menu-$1")
  xdotool click 3
  # (A slow build may take a few seconds to draw it.)
  wait_until_quiet 10 menu_drawn "$1" "$2" "$3" ||
    fail "a right-click on $1 opened no menu ($MENU_CHANGED pixels changed)"
  # Closed by a click far away (Escape would close only a submenu the pointer opened).
  xdotool mousemove 5 5 click 1
  wait_until 5 "the menu to close" menus_closed
  log "right-click on $1: menu"
}

run_mode() {
  local mode="$1" compositor=""
  log "=== $mode"
  if [ "$mode" = compositor ]; then
    xcompmgr >/dev/null 2>&1 &
    compositor=$!
    PIDS+=("$compositor")
    sleep 1   # xcompmgr gives no sign of having started: its start-up time is waited out
  fi
  mkdir -p "$EXPORT_DIR"
  rm -f "$EXPORT_DIR"/*.wav

  # The pointer rests away from where the window opens: nothing is clicked before the keys.
  xdotool mousemove 5 795
  start_app --skin=kal
  wait_for_status "ALWAYS LISTENING"
  mark_status
  xdotool key space
  wait_for_new_status "SAMPLER PAUSED" 5
  mark_status
  xdotool key space
  wait_for_new_status "ALWAYS LISTENING" 5
  read_geometry
  [ "$WW $WH" = "580 109" ] || fail "KAL should open at 580 x 109, got $WW x $WH"

  # A result shows on the plate, then goes.
  local clear shown gone
  clear=$(plate_mean "plate-clear-$mode")
  at_design 83 192
  mark_status
  xdotool mousemove "$PX" "$PY" click 1
  wait_for_new_status "SNAP ON"
  plate_shown() { shown=$(plate_mean "plate-snap-$mode"); darker_by "$clear" "$shown" 0.25; }
  wait_until_quiet 2 plate_shown || fail "no plate for SNAP ON (brightness $clear before, $shown with it)"
  sleep 3   # a result's time on the plate: time itself is what is checked
  gone=$(plate_mean "plate-gone-$mode")
  darker_by "$clear" "$gone" 0.1 && fail "the SNAP ON plate is still there after 3 s ($gone)"
  log "SNAP ON showed on the plate ($clear -> $shown) and went ($gone)"
  mark_status
  xdotool click 1      # snap off again
  wait_for_new_status "SNAP OFF"

  # A selection, then right-clicks everywhere: the menu, and nothing else. (A fresh selection
  # for every three targets: on a slow run a selection would otherwise leave the sixty seconds.)
  local name x y i targets=("waveform:800:50" "LIVE:64:31" "grip:1152:209")
  # Every control once; the compositor changes nothing here, so that run checks a few.
  [ "$mode" = plain ] && targets+=("SNAP:83:192" "WAVE:230:192" "ZOOM:368:192" "NORM:818:192" \
                                   "EXPORT:1040:192" "handle:54:107")
  for ((i = 0; i < ${#targets[@]}; i += 3)); do
    fresh_selection
    mark_status
    for target in "${targets[@]:i:3}"; do
      IFS=: read -r name x y <<<"$target"
      at_design "$x" "$y"
      right_click_opens_menu_only "$name" "$PX" "$PY"
    done
    local others
    others=$(other_statuses_since_mark)
    [ -z "$others" ] || fail "right-clicks changed the status: $others"
    description_like "$(last_status)" || fail "right-clicks lost the selection: $(last_status)"
    read_geometry
    [ "$WW $WH" = "580 109" ] || fail "right-clicks changed the window to $WW x $WH"
  done
  log "right-clicks opened the menu and changed nothing"

  # The save dialog: Escape cancels it (the name field has the keyboard), then it takes a
  # typed name in place of the proposed one, and Enter saves.
  fresh_selection
  focus_app
  xdotool key ctrl+e
  wait_until 30 "the save dialog with the keyboard" save_dialog_has_keyboard
  xdotool key Escape
  wait_until 10 "Escape to close the save dialog" sh -c '! xdotool search --onlyvisible --name "Save selected audio" >/dev/null 2>&1'
  sleep 0.3   # a while in which Escape must not reach the window: time itself is checked
  description_like "$(last_status)" || fail "Escape in the save dialog reached the window: $(last_status)"
  mark_status
  focus_app
  xdotool key ctrl+e
  wait_until 30 "the save dialog with the keyboard" save_dialog_has_keyboard
  xdotool type --delay 40 "typed"
  xdotool key Return
  wait_for_new_status "EXPORTED TYPED.WAV" 15
  [ "$(soxi -r "$EXPORT_DIR/typed.wav")" = 48000 ] && [ "$(soxi -c "$EXPORT_DIR/typed.wav")" = 2 ] &&
    [ "$(soxi -b "$EXPORT_DIR/typed.wav")" = 24 ] || fail "typed.wav is not a 48 kHz 24-bit stereo WAV"
  ls "$EXPORT_DIR"/AudioCapture_*.wav >/dev/null 2>&1 && fail "Enter saved under the proposed name too"

  # Into a read-only folder: the error stays on the plate past a result's time, until a press.
  fresh_selection
  make_export_folder_read_only
  sleep 3                # a result's time, so none is on the plate any more: time itself
  clear=$(plate_mean "plate-before-error-$mode")
  mark_status
  focus_app
  xdotool key ctrl+e
  wait_until 30 "the save dialog with the keyboard" save_dialog_has_keyboard
  xdotool type --delay 40 "refused"
  xdotool key Return
  wait_until 15 "an export error" sh -c "tail -n +$((STATUS_MARK + 1)) '$STATUS_LOG' | grep -Ev '^[0-9.]+s - |^ALWAYS LISTENING\$' | grep -q ."
  local error
  error=$(other_statuses_since_mark | head -1)
  case "$error" in EXPORTED*) fail "the export into a read-only folder reported success: $error" ;; esac
  log "export error: $error"
  command sleep 4        # past a result's time, within an error's: a real 4 s, never stretched
  shown=$(plate_mean "plate-error-$mode")
  darker_by "$clear" "$shown" 0.25 || fail "the export error is not on screen after 4 s ($clear before, $shown now)"
  handle_point
  xdotool mousemove $HX $HY click 1
  plate_gone() { gone=$(plate_mean "plate-error-dismissed-$mode"); ! darker_by "$clear" "$gone" 0.1; }
  wait_until_quiet 3 plate_gone || fail "the error plate stayed after a press ($gone)"
  log "the export error showed on the plate ($clear -> $shown) until the next press ($gone)"
  release_export_folder

  # A skin switch keeps the keyboard: Space right after Ctrl+2 pauses.
  focus_app
  xdotool key ctrl+2
  wait_until 10 "Punk Dog" window_height_is 238
  mark_status
  xdotool key space
  wait_for_new_status "SAMPLER PAUSED" 5
  mark_status
  xdotool key space
  wait_for_new_status "ALWAYS LISTENING" 5
  xdotool key ctrl+1
  wait_until 10 "KAL" window_height_is 109
  mark_status
  xdotool key space
  wait_for_new_status "SAMPLER PAUSED" 5
  xdotool key space

  # The context-menu key opens the menu; its last item quits.
  read_geometry
  at_design 633 60
  point_at "$PX" "$PY"
  xdotool key Menu
  wait_until 10 "the menu from the menu key" menus_open
  screenshot "menu-key-$mode" >/dev/null
  xdotool key Up
  screenshot "menu-quit-$mode" >/dev/null
  xdotool key Return
  wait_until 10 "Orvelle to quit from its menu" sh -c "! kill -0 $APP_PID 2>/dev/null"
  wait "$APP_PID" 2>/dev/null || true
  log "the menu key opened the menu and its last item quit"

  if [ -n "$compositor" ]; then kill "$compositor"; wait "$compositor" 2>/dev/null || true; fi
}

start_x
start_openbox
start_pulse
run_mode plain
run_mode compositor
log "PASS"
