# A checkout and build folder deep in the file system change nothing: the nested-compositor
# script test_drag_out_mutter.sh (a session bus, mutter's Wayland socket, XWayland, a sound
# server and the program's instance socket) runs from a copy of the end-to-end scripts and a
# build folder whose paths are more than 120 characters long. Every socket then still has to
# go to a short folder of its own: a Unix socket's path holds at most 107 bytes.
#
#   bash test_long_checkout_path.sh <path-to-Orvelle> <build-dir>
set -euo pipefail

APP="$(realpath "${1:?usage: test script <Orvelle binary> <build dir>}")"
BUILD="$(realpath "${2:?usage: test script <Orvelle binary> <build dir>}")"
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd -P)"
MINIMUM_PATH_LENGTH=120
SCENARIO=test_drag_out_mutter.sh

# The deep checkout: under the build folder, grown a folder at a time past the minimum.
checkout="$(mktemp -d "$BUILD/deep-checkout.XXXXXX")"
trap 'rm -rf "$checkout"' EXIT
deep="$checkout"
while [ "${#deep}" -lt "$MINIMUM_PATH_LENGTH" ]; do deep="$deep/a-checkout-folder-with-a-long-name"; done
mkdir -p "$deep/tests/e2e" "$deep/build/tests"
cp "$HERE"/*.sh "$HERE"/*.py "$deep/tests/e2e/"
ln -s "$APP" "$deep/build/orvelle"
[ ! -e "$BUILD/tests/orvelle_drop_target" ] || ln -s "$BUILD/tests/orvelle_drop_target" "$deep/build/tests/"
echo "checkout at $deep (${#deep} characters)"

status=0
bash "$deep/tests/e2e/$SCENARIO" "$deep/build/orvelle" "$deep/build" || status=$?
if [ "$status" -ne 0 ]; then
  # Keep what the failed run left (its work folder) beside the build folder.
  trap - EXIT
  echo "FAIL: $SCENARIO failed from a checkout at a ${#deep}-character path (kept in $checkout)"
fi
exit "$status"
