# The sound settings show Orvelle's streams under its own name and icon, with their roles:
# the capture stream and, while a selection plays, the preview stream (which goes through
# ALSA's pulse plugin, so without them it would be "ALSA plug-in [Orvelle]" with no role).
# Checked on a PulseAudio server and on PipeWire's PulseAudio service.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

PLOT_LEFT=61   # KAL at half size: the plot's first column and a row above the centre line
ROW=25
ICON=app.orvelle.Orvelle

# stream_properties <sink-inputs|source-outputs> <property> <value>: the properties of the
# first stream of that kind whose property has that value (one "key = value" line each).
stream_properties() {
  LC_ALL=C pactl list "$1" | awk -v key="$2" -v want="\"$3\"" '
    /^[A-Z][a-z]+ [A-Z][a-z]+ #/ { if (found) exit; block = "" }
    /^\t\t[a-z._]+ = / { sub(/^\t\t/, ""); block = block $0 "\n"; if ($0 == key " = " want) found = 1 }
    END { if (found) printf "%s", block }'
}

# expect_stream <kind> <property> <value> <role>: that stream is Orvelle's, with its icon and role.
expect_stream() {
  local props
  props=$(stream_properties "$1" "$2" "$3")
  [ -n "$props" ] || fail "no $1 entry with $2 = $3: $(pactl list "$1")"
  grep -qxF 'application.name = "Orvelle"' <<<"$props" || fail "$1 entry $3 is not named Orvelle: $props"
  grep -qxF "application.icon_name = \"$ICON\"" <<<"$props" || fail "$1 entry $3 has no icon: $props"
  grep -qixF "media.role = \"$4\"" <<<"$props" || fail "$1 entry $3 has not the role $4: $props"
  log "$1: $3 is Orvelle's, icon $ICON, role $4"
}

previewing() { [ -n "$(stream_properties sink-inputs application.process.id "$APP_PID")" ]; }

# check_streams <capture stream property> <value>
check_streams() {
  start_app
  wait_for_status "ALWAYS LISTENING"
  wait_until 10 "the capture stream" sh -c "pactl list source-outputs | grep -q '$2'"
  expect_stream source-outputs "$1" "$2" production

  # The newest seconds (the plot's last columns) hold audio once a few have passed.
  sleep "$(stretched_seconds 5)"
  read_geometry
  mark_status
  drag $((WX + PLOT_LEFT + 470)) $((WY + ROW)) $((WX + PLOT_LEFT + 505)) $((WY + ROW))
  wait_for_selection
  focus_app
  mark_status
  xdotool key shift+space
  wait_for_new_status "PREVIEWING SELECTION"
  wait_until 10 "the preview stream" previewing
  expect_stream sink-inputs application.process.id "$APP_PID" production
  quit_app
}

start_x

start_pulse
check_streams media.name "System audio capture"

start_pipewire
check_streams node.name orvelle-system-capture
grep -qxF "Sondrel capture path: PipeWire, own audio excluded" "$WORK/app.log" ||
  fail "the program did not take the PipeWire path"
log "PASS"
