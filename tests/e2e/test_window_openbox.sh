# The same window scenario under a real, reparenting window manager (openbox): it catches
# window-size, stacking and frame bugs that a bare X server hides.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
start_x
start_openbox
source "$(dirname "${BASH_SOURCE[0]}")/window_scenario.sh"
