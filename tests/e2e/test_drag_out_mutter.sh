# Dragging a selection out under GNOME's compositor (mutter nested in the X server, the
# program through XWayland): onto a Wayland-native GTK window, through the compositor's
# bridge from X11 drags to Wayland, and onto an XWayland GTK window; a Wayland-native window
# that refuses the drop is reported as not taken.
#
# XWayland takes the first free display number and mutter its own sockets: the script runs
# in private mount, network and process namespaces, with a private /tmp (its work folder
# goes into the build folder instead).
if [ -z "${ORVELLE_E2E_PRIVATE:-}" ]; then
  user_namespace=()
  [ "$(id -u)" -eq 0 ] || user_namespace=(--user --map-root-user)
  exec unshare "${user_namespace[@]}" --mount --net --pid --fork --mount-proc --propagation private \
    env ORVELLE_E2E_PRIVATE=1 bash "$0" "$@"
fi
export ORVELLE_E2E_TMPDIR
ORVELLE_E2E_TMPDIR="$(realpath "${2:?usage: test script <Orvelle binary> <build dir>}")"
mount -t tmpfs -o mode=1777 tmpfs /tmp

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
