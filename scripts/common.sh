# Shared set-up of the build scripts; sourced, not run.
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/quelta-ccache}
export CCACHE_BASEDIR=$ROOT
# Debug builds hash the working folder unless told not to; other checkouts of
# the same tree then miss the cache.
export CCACHE_NOHASHDIR=1
# Several checkouts or people may share one tree: QV_BUILD_ROOT moves the builds.
BUILD_ROOT=${QV_BUILD_ROOT:-$ROOT/build}

# configure_and_build <build dir> <build type> <sanitize ON|OFF> [targets...]
configure_and_build() {
  local dir=$1 type=$2 sanitize=$3
  shift 3
  cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" -DQV_SANITIZE="$sanitize" \
    -DQV_DEBUG_LINES_ONLY=ON >/dev/null
  if [[ $# -gt 0 ]]; then
    cmake --build "$dir" --target "$@"
  else
    cmake --build "$dir"
  fi
}
