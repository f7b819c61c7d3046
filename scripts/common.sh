# Shared set-up of the build scripts; sourced, not run.
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/quelta-ccache}
export CCACHE_BASEDIR=$ROOT
# Debug builds hash the working folder unless told not to; other checkouts of
# the same tree then miss the cache.
export CCACHE_NOHASHDIR=1
# The compiler's own list of the headers a file read (Ninja has it write one)
# keys the cache, instead of one more run of the preprocessor on each miss.
export CCACHE_DEPEND=1
# Several checkouts or people may share one tree: QV_BUILD_ROOT moves the builds.
BUILD_ROOT=${QV_BUILD_ROOT:-$ROOT/build}

# "12:34": minutes and seconds since the command started, for the headings
# of a log; a script that another runs keeps the first one's clock when
# that one exports QV_STARTED.
QV_STARTED=${QV_STARTED:-$(date +%s)}
elapsed() {
  local seconds=$(($(date +%s) - QV_STARTED))
  printf '%d:%02d' $((seconds / 60)) $((seconds % 60))
}

# free_kib <folder>: the space left on the folder's file system, in KiB.
free_kib() {
  df -Pk "$1" | awk 'NR == 2 { print $4 }'
}

# configure <build dir> <build type> <sanitize ON|OFF> [further -D settings...]
configure() {
  local dir=$1 type=$2 sanitize=$3
  shift 3
  cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" -DQV_SANITIZE="$sanitize" \
    -DQV_DEBUG_LINES_ONLY=ON "$@" >/dev/null
}

# configure_default <build dir>: the plain build that scripts/test tests and
# scripts/build builds.
configure_default() {
  configure "$1" RelWithDebInfo OFF
}

# configure_sanitize <build dir>: the sanitizer build, with clang, which
# also builds the libFuzzer targets (QV_FUZZ): one compile of the engine
# serves the sanitizer tests and the fuzzers.
configure_sanitize() {
  # A folder configured earlier with another compiler starts afresh: CMake
  # cannot switch the compiler of a configured folder.
  if [[ -f $1/CMakeCache.txt ]] && ! grep -qs 'CMAKE_CXX_COMPILER_ID "Clang"' "$1"/CMakeFiles/*/CMakeCXXCompiler.cmake; then
    rm -rf "$1/CMakeCache.txt" "$1/CMakeFiles"
  fi
  configure "$1" RelWithDebInfo ON -DQV_FUZZ=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
}

# build <build dir> [targets...]
# A build with nothing to do prints nothing: Ninja's "no work to do" is left
# out, so that a command run again shows only what it does. Into a terminal
# Ninja's progress stays one line written over, as Ninja shows it there;
# into a log the progress lines are left out. The compilers' errors and
# warnings remain either way.
build() {
  local dir=$1
  shift
  local targets=()
  [[ $# -gt 0 ]] && targets=(--target "$@")
  if [[ -t 1 ]]; then
    # Through the pipe Ninja writes its progress a line each; the filter
    # writes each over the last. Every build re-checks the globbed source
    # folders first: that alone is no work.
    cmake --build "$dir" "${targets[@]}" | awk -v cols="$(tput cols 2>/dev/null || echo 80)" '
      /^\[[0-9]+\/[0-9]+\] / {
        if (!working && /Re-checking globbed directories/) next
        working = 1
        printf "\r\033[K%s", substr($0, 1, cols - 1); shown = 1; fflush(); next
      }
      /^ninja: no work to do\.$/ { next }
      { if (shown) { printf "\n"; shown = 0 } print; fflush() }
      END { if (shown) printf "\n" }'
  else
    cmake --build "$dir" "${targets[@]}" -- --quiet | sed -u '/^ninja: no work to do\.$/d'
  fi
  return "${PIPESTATUS[0]}"
}

# build_release [targets...]: the Release build in $BUILD_ROOT/release, laid
# out by the counts of a training run. An instrumented build of the
# benchmarks ($BUILD_ROOT/release-training) runs each of them briefly
# whenever it has changed; the Release build is then compiled again with
# the new counts. The compiler cache cannot keep objects of these builds.
build_release() {
  local training=$BUILD_ROOT/release-training release=$BUILD_ROOT/release
  local profile=$training/profile
  configure "$training" Release OFF -DQV_PROFILE=generate -DQV_PROFILE_DIR="$profile"
  # The build runs some of its own tools; their counts go aside.
  GCOV_PREFIX=$training/build-tool-counts build "$training" qv_bench desktop_bench
  if [[ ! $profile/trained -nt $training/bench/qv_bench || ! $profile/trained -nt $training/bench/desktop_bench ]]; then
    echo "training the Release build on the benchmarks" >&2
    rm -rf "$profile"
    if ! { "$training/bench/qv_bench" --benchmark_min_time=0.02 &&
           "$training/bench/desktop_bench" --benchmark_min_time=0.02; } >"$training/training.log" 2>&1; then
      tail -n 20 "$training/training.log" >&2
      echo "the training run failed (log: $training/training.log)" >&2
      return 1
    fi
    mkdir -p "$profile" && touch "$profile/trained"
  fi
  configure "$release" Release OFF -DQV_PROFILE=use -DQV_PROFILE_DIR="$profile"
  if [[ ! $release/profile-used -nt $profile/trained ]]; then
    build "$release" clean
  fi
  build "$release" "$@"
  touch "$release/profile-used"
}
