# Sourced by the end-to-end scripts. A sanitizer build of the program runs several times
# slower than a release build: scripts/test then sets ORVELLE_E2E_SLOWDOWN (a factor), and
# every fixed pause of a script stretches by it. Time-outs stretch in wait_until (lib.sh).
E2E_SLOWDOWN="${ORVELLE_E2E_SLOWDOWN:-1}"
if [ "$E2E_SLOWDOWN" != 1 ]; then
  sleep() { command sleep "$(awk -v pause="$1" -v factor="$E2E_SLOWDOWN" 'BEGIN { print pause * factor }')"; }
fi
# Scales a whole number of seconds by the slowdown.
stretched() { awk -v seconds="$1" -v factor="$E2E_SLOWDOWN" 'BEGIN { printf "%d", seconds * factor + 0.5 }'; }
