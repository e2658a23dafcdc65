#!/usr/bin/env bash
# Runs the waveform view's on-screen tests (the real save dialog above an
# always-on-top window, and a real XDND file drag) on a private Xvfb display with
# openbox as the window manager.
#   bash test_waveform_on_screen.sh <path-to-Orvelle> <build-dir>
set -euo pipefail
BUILD_DIR="$2"
TESTS="$BUILD_DIR/tests/orvelle_view_tests"
[ -x "$TESTS" ] || { echo "missing $TESTS"; exit 1; }
for tool in xvfb-run openbox xdotool xprop; do
  command -v "$tool" >/dev/null || { echo "$tool is needed"; exit 1; }
done

xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  openbox --sm-disable >/dev/null 2>&1 &
  WM=$!
  trap "kill $WM 2>/dev/null; wait $WM 2>/dev/null || true" EXIT
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    sleep 0.1
  done
  set +e
  OUTPUT=$("$0" --gtest_filter="OnScreen*" 2>&1)
  STATUS=$?
  set -e
  echo "$OUTPUT"
  [ $STATUS -eq 0 ] || exit $STATUS
  if echo "$OUTPUT" | grep -q "SKIPPED \]"; then echo "on-screen tests were skipped"; exit 1; fi
' "$TESTS"
