#!/usr/bin/env bash
# One entry point for everything: ./build.sh deps | build | test | demo | bench | fuzz [SECONDS]
set -euo pipefail
cd "$(dirname "$0")"
ROOT=$(pwd)
BUILD=${BUILD_DIR:-$ROOT/build}
ASAN_BUILD=$ROOT/build-asan
FUZZ_BUILD=$ROOT/build-fuzz
BENCH_BUILD=$ROOT/build-bench

# What the build, the tests and the demo need on a fresh Debian 12 machine.
PACKAGES=(
  build-essential cmake ninja-build pkg-config git python3
  zlib1g-dev libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev
  qt6-base-dev qt6-base-dev-tools qt6-webengine-dev qt6-webengine-dev-tools qt6-pdf-dev qt6-svg-dev libgl-dev
  qt6-image-formats-plugins fonts-dejavu-core
  libsdl2-dev libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libswresample-dev
  libsdl2-mixer-dev timgm6mb-soundfont
  xvfb xauth ffmpeg
)
# The whole-process benchmarks: the reference server, load and timing tools.
BENCH_PACKAGES=(nginx-light wrk hyperfine bc curl iproute2)
# libFuzzer comes with clang's runtime.
FUZZ_PACKAGES=(clang libclang-rt-14-dev)

as_root() {
  if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi
}

install_missing() {  # packages...
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    as_root apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

deps() { install_missing "${PACKAGES[@]}"; }

configure() {  # dir, extra cmake args...
  local dir=$1; shift
  cmake -S "$ROOT" -B "$dir" -G Ninja "$@" >/dev/null
}

build() {
  configure "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo
  cmake --build "$BUILD"
}

test_env() {
  export QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy
  # The web engine's sandbox cannot start as root; users never run as root.
  if [ "$(id -u)" = 0 ]; then export QTWEBENGINE_CHROMIUM_FLAGS="--no-sandbox"; fi
}

run_tests() {
  test_env
  ctest --test-dir "$BUILD" --output-on-failure -j"$(nproc)" --timeout 300
  # The libraries that need no display, once more under ASan and UBSan.
  configure "$ASAN_BUILD" -DCMAKE_BUILD_TYPE=Debug -DWITH_GUI=OFF -DSANITIZE=ON -DWITH_BENCH=OFF
  cmake --build "$ASAN_BUILD"
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir "$ASAN_BUILD" --output-on-failure -j"$(nproc)" --timeout 600
}

demo() {
  "$ROOT/examples/demo.sh" "$BUILD"
}

bench() {
  configure "$BENCH_BUILD" -DCMAKE_BUILD_TYPE=Release
  cmake --build "$BENCH_BUILD"
  for b in "$BENCH_BUILD"/bench/bench_*; do
    [ -x "$b" ] || continue
    echo "== $(basename "$b")"
    "$b" --benchmark_min_time=0.2
  done
  for s in "$ROOT"/bench/*.sh; do
    [ -x "$s" ] || continue
    echo "== $(basename "$s")"
    "$s" "$BENCH_BUILD"
  done
}

fuzz() {
  local seconds=${1:-60}
  configure "$FUZZ_BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFUZZ=ON -DWITH_BENCH=OFF \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
  cmake --build "$FUZZ_BUILD" --target fuzzers
  test_env
  local targets=("$FUZZ_BUILD"/fuzz/fuzz_*)
  for f in "${targets[@]}"; do
    [ -x "$f" ] || continue
    local name corpus
    name=$(basename "$f")
    corpus="$FUZZ_BUILD/corpus/$name"
    mkdir -p "$corpus"
    [ -d "$ROOT/fuzz/seeds/$name" ] && cp -n "$ROOT/fuzz/seeds/$name"/* "$corpus"/ 2>/dev/null || true
    echo "== $name for ${seconds}s"
    "$f" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 "$corpus"
  done
}

case "${1:-}" in
  deps) deps ;;
  build) deps; build ;;
  test) deps; build; run_tests ;;
  demo) deps; build; demo ;;
  bench) deps; install_missing "${BENCH_PACKAGES[@]}"; bench ;;
  fuzz) deps; install_missing "${FUZZ_PACKAGES[@]}"; fuzz "${2:-60}" ;;
  *) echo "usage: $0 deps | build | test | demo | bench | fuzz [SECONDS]" >&2; exit 2 ;;
esac
