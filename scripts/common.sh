# Shared by scripts/run, scripts/test and scripts/bench.
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
JOBS="${ORVELLE_JOBS:-$(nproc)}"

configure_and_build() {
  local preset="$1"; shift
  cmake --preset "$preset" -S "$ROOT" > "$ROOT/build/$preset-configure.log" 2>&1 ||
    { cat "$ROOT/build/$preset-configure.log"; return 1; }
  cmake --build --preset "$preset" -j "$JOBS" "$@"
}
