# --help and --version answer on standard output and exit 0 before the program looks for
# anything: no X display, no sound server, no running instance is needed, none is touched,
# and they win over any other option on the line. Writing to a full disk is an error.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

make_app_folders
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$BUILD/CMakeCache.txt")
[ -n "$version" ] || fail "no project version in $BUILD/CMakeCache.txt"

# ask <name> <arguments...>: runs the program with nothing around it; sets STATUS, OUT, ERR.
ask() {
  local name="$1"; shift
  STATUS=0
  env -u DISPLAY -u WAYLAND_DISPLAY -u PULSE_SERVER -u PIPEWIRE_REMOTE -u DBUS_SESSION_BUS_ADDRESS \
    HOME="$WORK/home" XDG_RUNTIME_DIR="$APP_RUNTIME" XDG_CONFIG_HOME="$WORK/home/config" \
    timeout 20 "$APP" "$@" >"$WORK/$name.out" 2>"$WORK/$name.log" || STATUS=$?
  OUT=$(cat "$WORK/$name.out")
  ERR=$(grep -v '^ALSA lib' "$WORK/$name.log" || true)
}

help_options=(--skin= --try-skin= --save-last= --output= --help --version)
for line in "--help" "--skin=kal --help" "--help --version" "--save-last=5 --output=a.wav --help"; do
  read -ra arguments <<<"$line"
  ask help "${arguments[@]}"
  [ "$STATUS" -eq 0 ] || fail "$line: exit status $STATUS (said: $ERR)"
  [ -z "$ERR" ] || fail "$line: wrote to standard error: $ERR"
  [ "$(head -1 <<<"$OUT")" = "Usage: Orvelle [OPTION]..." ] || fail "$line: the help does not start with the usage: $OUT"
  for option in "${help_options[@]}"; do
    grep -qF -- "  $option" <<<"$OUT" || fail "$line: the help does not describe $option"
  done
done
log "--help prints the usage and the options"

for line in "--version" "--skin=kal --version" "--save-last=5 --version"; do
  read -ra arguments <<<"$line"
  ask version "${arguments[@]}"
  [ "$STATUS" -eq 0 ] || fail "$line: exit status $STATUS (said: $ERR)"
  [ -z "$ERR" ] || fail "$line: wrote to standard error: $ERR"
  [ "$OUT" = "Orvelle $version" ] || fail "$line: printed \"$OUT\", expected \"Orvelle $version\""
done
log "--version prints \"Orvelle $version\""

# Neither made the instance channel, the drag-file folder or any settings.
leftovers=$(find "$APP_RUNTIME" "$WORK/home" -mindepth 1)
[ -z "$leftovers" ] || fail "--help or --version left files behind: $leftovers"

# A help that cannot be written is not a success.
STATUS=0
env -u DISPLAY HOME="$WORK/home" XDG_RUNTIME_DIR="$APP_RUNTIME" "$APP" --help >/dev/full 2>"$WORK/full.log" || STATUS=$?
[ "$STATUS" -eq 1 ] || fail "--help to a full disk: exit status $STATUS, expected 1"
grep -q "cannot write to standard output" "$WORK/full.log" || fail "--help to a full disk said: $(cat "$WORK/full.log")"
log "a help that cannot be written exits with 1 and says why"
log "PASS"
