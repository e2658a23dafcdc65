# The Debian package: built by CPack from the build folder, unpacked into a throw-away root,
# it holds the program, a valid desktop entry and the icon at three sizes, declares the
# libraries the program needs, and the unpacked program runs.
#   test_deb_package.sh <build folder>
set -euo pipefail
BUILD=$(cd "$1" && pwd)
WORK=$(mktemp -d /tmp/orvelle-package.XXXXXX)
trap 'rm -rf "$WORK"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$BUILD/CMakeCache.txt")
(cd "$WORK" && cpack -G DEB -B "$WORK/out" --config "$BUILD/CPackConfig.cmake" >"$WORK/cpack.log" 2>&1) ||
  { cat "$WORK/cpack.log"; fail "cpack failed"; }
deb="$WORK/out/orvelle_${version}_amd64.deb"
[ -f "$deb" ] || fail "no $(basename "$deb") (got: $(ls "$WORK/out"))"

[ "$(dpkg-deb -f "$deb" Package)" = orvelle ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Architecture)" = amd64 ] || fail "architecture"
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libstdc++6 libpulse0 libx11-6 libfreetype6 libxrandr2 libxcursor1; do
  [[ "$depends" == *"$library"* ]] || fail "Depends lacks $library: $depends"
done

dpkg -x "$deb" "$WORK/root"
[ -x "$WORK/root/usr/bin/Orvelle" ] || fail "no /usr/bin/Orvelle"
entry="$WORK/root/usr/share/applications/orvelle.desktop"
[ -f "$entry" ] || fail "no desktop entry"
desktop-file-validate "$entry" || fail "the desktop entry does not validate"
grep -qx 'Exec=Orvelle' "$entry" || fail "Exec does not start the installed program"
grep -qx 'Icon=orvelle' "$entry" || fail "Icon name"
grep -qx 'Categories=AudioVideo;Audio;' "$entry" || fail "Categories"
for size in 48 128 256; do
  icon="$WORK/root/usr/share/icons/hicolor/${size}x${size}/apps/orvelle.png"
  [ -f "$icon" ] || fail "no ${size}px icon"
  [ "$(identify -format '%w %h' "$icon")" = "$size $size" ] || fail "the ${size}px icon is $(identify -format '%w x %h' "$icon")"
done

# The unpacked program starts (its libraries resolve) and, with nothing running, says so.
mkdir -m 700 "$WORK/runtime"
status=0
message=$(env -u DISPLAY XDG_RUNTIME_DIR="$WORK/runtime" HOME="$WORK" "$WORK/root/usr/bin/Orvelle" --save-last=5 2>&1) || status=$?
[ "$status" -eq 1 ] && [[ "$message" == *"not running"* ]] || fail "unpacked program: status $status, said: $message"
echo "package $(basename "$deb") is complete"
