# Window moving, rescaling, the right-click menu and the default skin, on a bare X server.
# Timing-dependent: under the thread sanitizer, a right-click on the handle right after the
# menu switched to Punk Dog sometimes goes unanswered for 30 s (the same in the openbox
# script); until that is understood, a failure gets a second run, which the summary names.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
start_x
source "$(dirname "${BASH_SOURCE[0]}")/window_scenario.sh"
