#!/usr/bin/env bash
# Builds the fuzz targets and runs each for a short bounded time (FUZZ_SECONDS, default 30) on its seed
# corpus; fails when a target finds a crash, a leak, a sanitizer report or a hang.
#   fuzz/run-short.sh            (called by scripts/test.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-30}
build=$(realpath -m "${FUZZ_BUILD_DIR:-build/fuzz}")
# Absolute paths: the session target works in the demo databank's directory.
seeds=$(pwd)/fuzz/corpus
cmake -S fuzz -B "$build" -DCMAKE_CXX_COMPILER=clang++ -G Ninja >/dev/null
cmake --build "$build" -j "$(nproc)"
work="$build/run-short"
rm -rf "$work"
status=0
for target in fuzz_layout fuzz_readers fuzz_session; do
  mkdir -p "$work/$target" "$work/artifacts"
  case $target in
    fuzz_readers) max_len=90000 ;;
    *) max_len=4096 ;;
  esac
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
