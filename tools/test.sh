#!/usr/bin/env bash
# Builds everything and runs the whole test suite twice: a normal build, then a build with
# AddressSanitizer and UndefinedBehaviorSanitizer (any report aborts the test that made it).
# Set GLIMWICK_TEST_ONLY=normal or =sanitize to run one of the two.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/tools/install-deps.sh"
jobs="${GLIMWICK_JOBS:-$(nproc)}"
only="${GLIMWICK_TEST_ONLY:-all}"

run_suite() {
  local name="$1"; shift
  local build="$root/build-$name"
  echo "== $name build =="
  cmake -S "$root" -B "$build" -G Ninja "$@" >/dev/null
  cmake --build "$build" -j "$jobs"
  echo "== $name tests =="
  (cd "$build" && ctest -j "$jobs" --output-on-failure --timeout 300)
}

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

if [ "$only" = all ] || [ "$only" = normal ]; then
  run_suite normal -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
if [ "$only" = all ] || [ "$only" = sanitize ]; then
  run_suite sanitize -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DGLIMWICK_SANITIZE=ON -DGLIMWICK_BENCHMARKS=OFF
fi
