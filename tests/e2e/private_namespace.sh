# Sourced first by scripts that run a nested compositor with XWayland, before lib.sh:
# XWayland takes the first free display number and the compositor its own sockets, so the
# script runs again in private mount, network and process namespaces with a private /tmp
# (its work folder goes into the build folder instead; everything it started ends with it).
#
#   source private_namespace.sh "$@"
if [ -z "${ORVELLE_E2E_PRIVATE:-}" ]; then
  user_namespace=()
  [ "$(id -u)" -eq 0 ] || user_namespace=(--user --map-root-user)
  exec unshare "${user_namespace[@]}" --mount --net --pid --fork --mount-proc --propagation private \
    env ORVELLE_E2E_PRIVATE=1 bash "$0" "$@"
fi
export ORVELLE_E2E_TMPDIR
ORVELLE_E2E_TMPDIR="$(realpath "${2:?usage: test script <Orvelle binary> <build dir>}")"
# The checkout or the build folder may live in the host's /tmp (a clone made there): the
# host's /tmp stays reachable at /mnt, and the folders the script needs are bound back.
needed_folders=("$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd -P)" "$ORVELLE_E2E_TMPDIR" "$(dirname "$(realpath "$1")")")
mount --bind /tmp /mnt
mount -t tmpfs -o mode=1777 tmpfs /tmp
for folder in "${needed_folders[@]}"; do
  case "$folder" in
    /tmp/*)
      top="/tmp/$(echo "${folder#/tmp/}" | cut -d/ -f1)"
      if [ ! -d "$top" ]; then mkdir -p "$top" && mount --bind "/mnt/${top#/tmp/}" "$top"; fi ;;
  esac
done
unset needed_folders folder top
