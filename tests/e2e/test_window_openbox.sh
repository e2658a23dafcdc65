# The same window scenario under a real, reparenting window manager (openbox): it catches
# window-size, stacking and frame bugs that a bare X server hides.
# Timing-dependent: under the thread sanitizer, a right-click on the handle right after the
# menu switched to Punk Dog once went unanswered for 30 s with openbox managing the re-shaped
# window (and on the bare server too, in the next run; never in the other builds); until that is understood, a
# failure gets a second run, which the summary names.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
start_x
start_openbox
source "$(dirname "${BASH_SOURCE[0]}")/window_scenario.sh"
