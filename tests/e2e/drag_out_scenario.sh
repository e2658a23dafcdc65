# Dragging a selection out onto other programs' windows (sourced by the drag-out scripts once
# the X server, and a window manager or compositor, are up; POINTER_DISPLAY names the display
# that takes pointer and keys, DISPLAY the one the program's window is on). A GTK window that
# takes files gets the WAV (read back and checked) and the status says "WAV READY"; one that
# refuses sees the drag but no drop, and the status says "DROP NOT TAKEN".
#
# drag_out_onto <target label> <accept|refuse> <start command...>: starts the target (which
# fills the screen behind the always-on-top program), drags the selection onto it, checks
# what both sides said, and stops the target.
GTK_DROP_TARGET="$(dirname "${BASH_SOURCE[0]}")/gtk_drop_target.py"

pointer() { DISPLAY="$POINTER_DISPLAY" xdotool "$@"; }

# Pauses the program and selects the last part of the minute, which holds a tone burst.
select_burst() {
  focus_app
  play_burst 2 0.5
  wait_until 10 "the burst in the waveform" kal_ink_at_newest_end
  mark_status
  pointer key space
  wait_for_new_status "SAMPLER PAUSED"
  read_geometry
  # KAL at half size: the plot runs from WX + 61 over 511 columns, a minute wide; the last
  # 110 columns are the last 13 seconds (or what has been heard of them since the start).
  ROW_Y=$((WY + 25)); SEL_LEFT=$((WX + 61 + 400)); SEL_RIGHT=$((WX + 61 + 509))
  # From the newest end back: the selection stops at the oldest audio heard.
  mark_status
  DISPLAY="$POINTER_DISPLAY" drag $SEL_RIGHT $ROW_Y $SEL_LEFT $ROW_Y
  wait_for_selection
  DURATION=$(echo "$DESCRIPTION" | awk '{print $NF}' | tr -d s)
  awk -v d="$DURATION" 'BEGIN { exit !(d > 2.2 && d < 16) }' || fail "selection \"$DESCRIPTION\""
  log "selection: $DESCRIPTION"
  # Where drags end: below the program's window, on whatever fills the screen there.
  DROP_X=$((WX + 290)); DROP_Y=$((WY + WH + 120))
  # A point beside it where a target shows (a compositor may draw the pointer at the drop
  # point itself).
  PROBE_X=$((DROP_X + 60)); PROBE_Y=$((DROP_Y + 30))
  DESKTOP_AT_DROP=$(pixel_on "$POINTER_DISPLAY" $PROBE_X $PROBE_Y)
}

# True once a window other than the desktop shows beside the drop point (a target that has
# been mapped and stacked there); desktop_at_drop, once only the desktop shows there again.
target_at_drop() { [ "$(pixel_on "$POINTER_DISPLAY" $PROBE_X $PROBE_Y)" != "$DESKTOP_AT_DROP" ]; }
desktop_at_drop() { ! target_at_drop; }

# The dropped file holds the selection: 48 kHz, 24 bits, two channels, its length, the burst.
check_dropped_file() {
  local file="$1"
  [ -f "$file" ] || fail "the dropped file $file does not exist"
  [ "$(soxi -r "$file")" = 48000 ] && [ "$(soxi -c "$file")" = 2 ] && [ "$(soxi -b "$file")" = 24 ] ||
    fail "$file is not a 48 kHz 24-bit stereo WAV"
  awk -v f="$(soxi -D "$file")" -v d="$DURATION" 'BEGIN { exit !(f > d - 0.01 && f < d + 0.01) }' ||
    fail "file length $(soxi -D "$file") s, selection $DURATION s"
  local peak
  peak=$(sox "$file" -n stat 2>&1 | awk '/Maximum amplitude/ {print $3}')
  awk -v p="$peak" 'BEGIN { exit !(p > 0.45 && p < 0.55) }' || fail "peak $peak is not the burst's"
}

drag_out_onto() {
  local label="$1" mode="$2"; shift 2
  local out="$WORK/target-$label.log" target_pid
  # Debian's own Python, which python3-gi serves.
  "$@" /usr/bin/python3 "$GTK_DROP_TARGET" "$mode" "drop target $label" >"$out" 2>&1 &
  target_pid=$!
  PIDS+=("$target_pid")
  wait_until 15 "the $label target" grep -q '^ready' "$out"
  wait_until 10 "the $label target under the drop point" target_at_drop
  mark_status
  # From inside the selection (near its newest end) to below the program's window.
  DISPLAY="$POINTER_DISPLAY" drag $((SEL_RIGHT - 8)) $ROW_Y $DROP_X $DROP_Y 20
  if [ "$mode" = accept ]; then
    wait_for_new_status "WAV READY"
    wait_until 10 "the drop on the $label target" grep -q '^filesDropped ' "$out"
    grep -qx 'uriListEndsInCrLf 1' "$out" || fail "the $label target got no CR LF line ends: $(cat "$out")"
    check_dropped_file "$(grep '^filesDropped ' "$out" | head -1 | cut -d' ' -f2-)"
  else
    wait_for_new_status "DROP NOT TAKEN"
    grep -q '^dragMotion' "$out" || fail "the drag never reached the $label target"
    grep -q '^dragDrop' "$out" && fail "the refusing $label target got a drop"
  fi
  DISPLAY="$POINTER_DISPLAY" screenshot "dropped-$label" >/dev/null
  # (A target started through a shell function runs as the child of a subshell.)
  pkill -TERM -P "$target_pid" 2>/dev/null || true
  kill "$target_pid" 2>/dev/null || true
  wait "$target_pid" 2>/dev/null || true
  wait_until 10 "the $label target to leave the screen" desktop_at_drop
  log "$label ($mode): as expected"
}
