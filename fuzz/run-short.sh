#!/usr/bin/env bash
# Builds the fuzz targets and runs each for its share of a short bounded time (FUZZ_TOTAL_SECONDS, default
# 120, split evenly; FUZZ_SECONDS sets each target's time directly) on its seed corpus; fails when a
# target finds a crash, a leak, a sanitizer report or a hang.
#   fuzz/run-short.sh            (called by scripts/test.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
# Each target with the largest input it is given (bytes).
targets=(
  "fuzz_layout 4096"
  "fuzz_readers 90000"
  "fuzz_session 4096"
  "fuzz_report 65536"
  "fuzz_thermoml 65536"
  "fuzz_source 65536"
)
total=${FUZZ_TOTAL_SECONDS:-120}
seconds=${FUZZ_SECONDS:-$(( total / ${#targets[@]} ))}
(( seconds >= 5 )) || seconds=5
build=$(realpath -m "${FUZZ_BUILD_DIR:-build/fuzz}")
# Absolute paths: the session target works in the demo databank's directory.
seeds=$(pwd)/fuzz/corpus
# Leaks inside the libraries the tool uses, which the targets cannot mend (see the file).
export LSAN_OPTIONS="suppressions=$(pwd)/fuzz/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
cmake -S fuzz -B "$build" -DCMAKE_CXX_COMPILER=clang++ -G Ninja >/dev/null
cmake --build "$build" -j "$(nproc)"
work="$build/run-short"
rm -rf "$work"
status=0
for entry in "${targets[@]}"; do
  read -r target max_len <<<"$entry"
  mkdir -p "$work/$target" "$work/artifacts"
  echo "=== $target: $seconds s ==="
  if ! "$build/$target" -max_total_time="$seconds" -max_len="$max_len" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$work/artifacts/$target-" \
      "$work/$target" "$seeds/$target" >"$work/$target.log" 2>&1; then
    echo "$target FAILED; last lines of $work/$target.log:"
    tail -n 40 "$work/$target.log"
    status=1
  else
    grep -E "^stat::number_of_executed_units|^Done" "$work/$target.log" || true
  fi
done
exit $status
