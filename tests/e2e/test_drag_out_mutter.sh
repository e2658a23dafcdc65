# Dragging a selection out under GNOME's compositor (mutter nested in the X server, the
# program through XWayland): onto a Wayland-native GTK window, through the compositor's
# bridge from X11 drags to Wayland, and onto an XWayland GTK window; a Wayland-native window
# that refuses the drop is reported as not taken.
source "$(dirname "${BASH_SOURCE[0]}")/private_namespace.sh" "$@"
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/drag_out_scenario.sh"

start_x
start_mutter
POINTER_DISPLAY=$COMPOSITOR_OUTPUT_DISPLAY
start_pulse
start_app
wait_for_status "ALWAYS LISTENING"
select_burst

drag_out_onto wayland-native accept wayland_client
drag_out_onto wayland-native-refusing refuse wayland_client
drag_out_onto xwayland accept env GDK_BACKEND=x11

quit_app
log "PASS"
