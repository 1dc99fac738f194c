#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang (AddressSanitizer, UndefinedBehaviorSanitizer)
# in build-fuzz and runs them for a given time each.
#
#   tools/fuzz.sh [SECONDS] [TARGET...]     every target (or the ones named), SECONDS each (60)
#   GLIMWICK_FUZZ_JOBS=N                    targets run at once (5)
#   GLIMWICK_FUZZ_FLAGS="..."               more libFuzzer flags, e.g. "-fork=1 -ignore_crashes=1"
#                                           to keep going past a known finding
#   tools/fuzz.sh --list                    the targets
#
# Each target starts from its seeds (fuzz/corpus/<target>) and keeps what it learns in
# build-fuzz/corpus/<target>. A finding is written to build-fuzz/findings/<target>/; copy it to
# fuzz/regressions/<target>/ once it is fixed, so the test suite replays it from then on.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/tools/install-deps.sh"
build="$root/build-fuzz"
jobs="${GLIMWICK_FUZZ_JOBS:-5}"

all_targets() {
  for source in "$root"/fuzz/*.cpp; do
    name="$(basename "$source" .cpp)"
    [ "$name" = fuzz_support ] || echo "$name"
  done
}

if [ "${1:-}" = --list ]; then all_targets; exit 0; fi
seconds=60
if [ $# -gt 0 ] && [[ "$1" =~ ^[0-9]+$ ]]; then seconds="$1"; shift; fi
if [ $# -gt 0 ]; then targets=("$@"); else mapfile -t targets < <(all_targets); fi

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLIMWICK_FUZZ=ON >/dev/null
cmake --build "$build" -j "${GLIMWICK_JOBS:-5}" --target "${targets[@]/#/fuzz_}"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1:suppressions=$root/fuzz/ubsan.supp}"

run_one() {
  local target="$1"
  mkdir -p "$build/corpus/$target" "$build/findings/$target" "$build/logs"
  local log="$build/logs/$target.log"
  # -timeout: an input that takes this many seconds is a finding; -rss_limit_mb likewise.
  # shellcheck disable=SC2086
  if "$build/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      ${GLIMWICK_FUZZ_FLAGS:-} \
      -artifact_prefix="$build/findings/$target/" "$build/corpus/$target" "$root/fuzz/corpus/$target" \
      >"$log" 2>&1; then
    status=clean
  else
    status=FINDING
  fi
  # With -ignore_crashes the run ends well even after a finding.
  if grep -q -E "ERROR: |runtime error:" "$log"; then status=FINDING; fi
  local runs
  runs="$(grep -o "stat::number_of_executed_units: *[0-9]*" "$log" | tail -1 | grep -o "[0-9]*$" || true)"
  # Fork mode prints no final stats; its last status line counts the runs.
  [ -n "$runs" ] || runs="$(grep -o "^#[0-9]*" "$log" | tail -1 | tr -d '#' || true)"
  printf '%-16s %-8s %12s runs   %s\n' "$target" "$status" "${runs:-?}" "$log"
}

echo "fuzzing ${targets[*]} for ${seconds} s each, ${jobs} at once"
active=0
for target in "${targets[@]}"; do
  run_one "$target" &
  active=$((active + 1))
  if [ "$active" -ge "$jobs" ]; then
    wait -n
    active=$((active - 1))
  fi
done
wait
