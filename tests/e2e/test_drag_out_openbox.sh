# Dragging a selection out on a plain X desktop (openbox): onto GTK windows that take or
# refuse the file, and onto a JUCE window (the drop-target helper).
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/drag_out_scenario.sh"

start_x
start_openbox
POINTER_DISPLAY=$DISPLAY
start_pulse
start_app
wait_for_status "ALWAYS LISTENING"
select_burst

drag_out_onto gtk accept env GDK_BACKEND=x11
drag_out_onto gtk-refusing refuse env GDK_BACKEND=x11

# A JUCE window that takes files.
"$DROP_TARGET" $((DROP_X - 200)) $((DROP_Y - 60)) 400 140 >"$WORK/drop.log" 2>&1 &
PIDS+=($!)
wait_until 15 "the drop target" grep -q ready "$WORK/drop.log"
wait_until 10 "the drop target under the drop point" target_at_drop
mark_status
drag $((SEL_RIGHT - 8)) $ROW_Y $DROP_X $DROP_Y 20
wait_for_new_status "WAV READY"
wait_until 10 "the drop on the JUCE target" grep -q '^filesDropped ' "$WORK/drop.log"
check_dropped_file "$(grep '^filesDropped ' "$WORK/drop.log" | head -1 | cut -d' ' -f2-)"

quit_app
log "PASS"
