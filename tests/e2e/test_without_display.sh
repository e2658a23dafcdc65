# Started where no X display can be reached, the program says so in one line and exits with
# status 1 instead of crashing.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

make_app_folders

# start_without <description> <environment...>: runs the program, expects the message and status 1.
start_without() {
  local what="$1" status=0; shift
  env -u DISPLAY HOME="$WORK/home" XDG_RUNTIME_DIR="$APP_RUNTIME" "$@" timeout 20 "$APP" >"$WORK/out.log" 2>&1 || status=$?
  local said; said=$(grep -v '^ALSA lib' "$WORK/out.log" || true)
  log "$what: status $status, said: $said"
  [ "$status" -eq 1 ] || fail "$what: exit status $status, expected 1"
  [ "$(echo "$said" | grep -c 'cannot open the X display')" -eq 1 ] || fail "$what: no single clear line: $said"
}

start_without "no DISPLAY"
start_without "a display nobody serves" DISPLAY=:987
log "no display gives one clear line and status 1"
