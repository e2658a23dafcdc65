# Window moving, rescaling, the right-click menu and the default skin, on a bare X server.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
start_x
source "$(dirname "${BASH_SOURCE[0]}")/window_scenario.sh"
