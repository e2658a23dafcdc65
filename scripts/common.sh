# Shared by scripts/run, scripts/test and scripts/bench.
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
JOBS="${ORVELLE_JOBS:-$(nproc)}"

# ccache (installed by scripts/setup) keeps compiled objects between builds and between
# checkouts of the project; paths inside the checkout are hashed relative to it.
if command -v ccache >/dev/null 2>&1; then
  export CMAKE_C_COMPILER_LAUNCHER="${CMAKE_C_COMPILER_LAUNCHER:-ccache}"
  export CMAKE_CXX_COMPILER_LAUNCHER="${CMAKE_CXX_COMPILER_LAUNCHER:-ccache}"
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$ROOT}"
  export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-true}"
  # Objects built with a precompiled header (see cmake/PrecompiledJuce.cmake) are cached too.
  export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
fi

configure_and_build() {
  local preset="$1"; shift
  cmake --preset "$preset" -S "$ROOT" > "$ROOT/build/$preset-configure.log" 2>&1 ||
    { cat "$ROOT/build/$preset-configure.log"; return 1; }
  cmake --build --preset "$preset" -j "$JOBS" "$@"
}
