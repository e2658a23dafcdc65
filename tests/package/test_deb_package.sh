# The Debian package: built by CPack from the build folder, it passes lintian without
# errors, holds the program with its lower-case command, a valid desktop entry, AppStream
# metadata and the icon at three sizes under the application id, a manual page, a
# machine-readable copyright file and a changelog for its version, declares the libraries
# the program needs and a real maintainer; dpkg installs it into a scratch root and removes
# it without a trace; and the unpacked program runs.
#   test_deb_package.sh <build folder>
set -euo pipefail
BUILD=$(cd "$1" && pwd)
WORK=$(mktemp -d /tmp/orvelle-package.XXXXXX)
trap 'rm -rf "$WORK"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
APP_ID=app.orvelle.Orvelle

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$BUILD/CMakeCache.txt")
revision=$(sed -n 's/^set(CPACK_DEBIAN_PACKAGE_RELEASE "\(.*\)")$/\1/p' "$BUILD/CPackConfig.cmake")
[ -n "$revision" ] || fail "no package revision in $BUILD/CPackConfig.cmake"
package_version="$version-$revision"
maintainer=$(sed -n 's/^ORVELLE_PACKAGE_MAINTAINER:STRING=//p' "$BUILD/CMakeCache.txt")
(cd "$WORK" && cpack -G DEB -B "$WORK/out" --config "$BUILD/CPackConfig.cmake" >"$WORK/cpack.log" 2>&1) ||
  { cat "$WORK/cpack.log"; fail "cpack failed"; }
deb="$WORK/out/orvelle_${package_version}_amd64.deb"
[ -f "$deb" ] || fail "no $(basename "$deb") (got: $(ls "$WORK/out"))"

[ "$(dpkg-deb -f "$deb" Package)" = orvelle ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Architecture)" = amd64 ] || fail "architecture"
[ "$(dpkg-deb -f "$deb" Version)" = "$package_version" ] || fail "Version is $(dpkg-deb -f "$deb" Version)"
[ "$(dpkg-deb -f "$deb" Maintainer)" = "$maintainer" ] || fail "Maintainer is $(dpkg-deb -f "$deb" Maintainer), not $maintainer"
[[ "$maintainer" != *@localhost* ]] || fail "the maintainer's address is local: $maintainer"
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libstdc++6 libpulse0 libx11-6 libfreetype6 libxrandr2 libxcursor1; do
  [[ "$depends" == *"$library"* ]] || fail "Depends lacks $library: $depends"
done

# lintian's errors fail the package; its warnings are shown.
lintian --fail-on error --tag-display-limit 0 "$deb" >"$WORK/lintian.log" 2>&1 ||
  { cat "$WORK/lintian.log"; fail "lintian found errors"; }
[ ! -s "$WORK/lintian.log" ] || { echo "lintian:"; cat "$WORK/lintian.log"; }

dpkg -x "$deb" "$WORK/root"
usr="$WORK/root/usr"
[ -x "$usr/bin/Orvelle" ] || fail "no /usr/bin/Orvelle"
[ "$(readlink "$usr/bin/orvelle")" = Orvelle ] || fail "/usr/bin/orvelle is not a link to Orvelle"

entry="$usr/share/applications/$APP_ID.desktop"
[ -f "$entry" ] || fail "no desktop entry $APP_ID.desktop"
desktop-file-validate "$entry" || fail "the desktop entry does not validate"
for line in 'Exec=Orvelle' "Icon=$APP_ID" 'Categories=AudioVideo;Audio;' 'StartupWMClass=Orvelle'; do
  grep -qxF "$line" "$entry" || fail "the desktop entry lacks $line"
done
# The launcher's actions save the last seconds through the running instance.
for line in 'Actions=save-last-10;save-last-30;' 'Exec=Orvelle --save-last=10' 'Exec=Orvelle --save-last=30' \
  'Name=Save the last 10 seconds' 'Name=Save the last 30 seconds'; do
  grep -qxF "$line" "$entry" || fail "the desktop entry lacks $line"
done
for size in 48 128 256; do
  icon="$usr/share/icons/hicolor/${size}x${size}/apps/$APP_ID.png"
  [ -f "$icon" ] || fail "no ${size}px icon"
  [ "$(identify -format '%w %h' "$icon")" = "$size $size" ] || fail "the ${size}px icon is $(identify -format '%w x %h' "$icon")"
done

metainfo="$usr/share/metainfo/$APP_ID.metainfo.xml"
[ -f "$metainfo" ] || fail "no AppStream metadata"
appstreamcli validate --no-net "$metainfo" >"$WORK/appstream.log" 2>&1 ||
  { cat "$WORK/appstream.log"; fail "the AppStream metadata does not validate"; }
grep -qF "<id>$APP_ID</id>" "$metainfo" || fail "the metadata's id is not $APP_ID"
grep -qF "<launchable type=\"desktop-id\">$APP_ID.desktop</launchable>" "$metainfo" || fail "the metadata launches no $APP_ID.desktop"
first_release=$(grep -o '<release version="[^"]*"' "$metainfo" | head -1 | cut -d'"' -f2)
[ "$first_release" = "$version" ] || fail "the metadata's latest release is $first_release, the package's version $version"

man1="$usr/share/man/man1"
gzip -t "$man1/orvelle.1.gz" || fail "no gzipped manual page orvelle.1.gz"
[ "$(readlink "$man1/Orvelle.1.gz")" = orvelle.1.gz ] || fail "Orvelle.1.gz is not a link to orvelle.1.gz"
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$man1/orvelle.1.gz" 2>&1 >"$WORK/man.txt") ||
  fail "man cannot show the page"
[ -z "$warnings" ] || fail "the manual page has groff warnings: $warnings"
for option in --skin= --try-skin= --save-last= --output= --help --version Sondrel.settings "$APP_ID.desktop"; do
  grep -qF -- "$option" "$WORK/man.txt" || fail "the manual page does not mention $option"
done

doc="$usr/share/doc/orvelle"
head -1 "$doc/copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "the copyright file is not in the machine-readable format"
changelog_version=$(dpkg-parsechangelog -l "$doc/changelog.Debian.gz" -S Version) || fail "the changelog does not parse"
[ "$changelog_version" = "$package_version" ] ||
  fail "the changelog's latest entry is $changelog_version, the package's version $package_version"

# dpkg installs it into a scratch root (its dependencies are not there) and removes it
# leaving nothing behind.
root="$WORK/installed"
mkdir -p "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/info"
: >"$root/var/lib/dpkg/status"
dpkg_in_root() { dpkg --root="$root" --force-not-root --force-depends --force-script-chrootless --log=/dev/null "$@"; }
dpkg_in_root -i "$deb" >"$WORK/dpkg.log" 2>&1 || { cat "$WORK/dpkg.log"; fail "dpkg could not install the package"; }
[ "$(dpkg-query --admindir="$root/var/lib/dpkg" -W -f='${Status}' orvelle)" = "install ok installed" ] ||
  fail "dpkg does not have the package installed"
[ -x "$root/usr/bin/orvelle" ] || fail "the installed orvelle is not there"
dpkg_in_root --purge orvelle >>"$WORK/dpkg.log" 2>&1 || { cat "$WORK/dpkg.log"; fail "dpkg could not remove the package"; }
left=$(find "$root" -mindepth 1 -not -path "$root/var" -not -path "$root/var/lib" -not -path "$root/var/lib/dpkg" -not -path "$root/var/lib/dpkg/*")
[ -z "$left" ] || fail "removing the package left: $left"

# The unpacked program starts (its libraries resolve) and, with nothing running, says so;
# its lower-case command answers --version and --help without a display.
mkdir -m 700 "$WORK/runtime"
status=0
message=$(env -u DISPLAY XDG_RUNTIME_DIR="$WORK/runtime" HOME="$WORK" "$usr/bin/Orvelle" --save-last=5 2>&1) || status=$?
[ "$status" -eq 1 ] && [[ "$message" == *"not running"* ]] || fail "unpacked program: status $status, said: $message"
said=$(env -u DISPLAY XDG_RUNTIME_DIR="$WORK/runtime" HOME="$WORK" "$usr/bin/orvelle" --version) ||
  fail "orvelle --version failed"
[ "$said" = "Orvelle $version" ] || fail "orvelle --version said: $said"
env -u DISPLAY XDG_RUNTIME_DIR="$WORK/runtime" HOME="$WORK" "$usr/bin/orvelle" --help | grep -q '^Usage: Orvelle' ||
  fail "orvelle --help prints no usage"
echo "package $(basename "$deb") is complete"
