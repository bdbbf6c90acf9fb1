#!/usr/bin/env bash
# Long fuzzing runs: each target for FUZZ_SECONDS (default 3600) with FUZZ_WORKERS parallel workers
# (default 4), keeping the grown corpus in build/fuzz/long/<target> between runs. Prints the number of
# executions per target. Artifacts (crashes, leaks, hangs) land in build/fuzz/long/artifacts.
#   FUZZ_SECONDS=7200 FUZZ_WORKERS=8 fuzz/run-long.sh [target ...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-3600}
workers=${FUZZ_WORKERS:-4}
build=$(realpath -m "${FUZZ_BUILD_DIR:-build/fuzz}")
# Absolute paths: the session target works in the demo databank's directory.
seeds=$(pwd)/fuzz/corpus
# Leaks inside the libraries the tool uses, which the targets cannot mend (see the file).
export LSAN_OPTIONS="suppressions=$(pwd)/fuzz/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
cmake -S fuzz -B "$build" -DCMAKE_CXX_COMPILER=clang++ -G Ninja >/dev/null
cmake --build "$build" -j "$(nproc)"
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(fuzz_layout fuzz_readers fuzz_session fuzz_report fuzz_thermoml fuzz_source)
work="$build/long"
mkdir -p "$work/artifacts"
status=0
for target in "${targets[@]}"; do
  mkdir -p "$work/$target"
  case $target in
    fuzz_readers) max_len=90000 ;;
    fuzz_report|fuzz_thermoml|fuzz_source) max_len=65536 ;;
    *) max_len=4096 ;;
  esac
  echo "=== $target: $seconds s, $workers workers ==="
  if ! "$build/$target" -fork="$workers" -ignore_crashes=0 -max_total_time="$seconds" -max_len="$max_len" \
      -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$work/artifacts/$target-" \
      "$work/$target" "$seeds/$target" >"$work/$target.log" 2>&1; then
    echo "$target FAILED (see $work/$target.log and $work/artifacts)"
    status=1
  fi
  # The fork mode's status lines carry the executions of all workers.
  grep -E "^#[0-9]+: cov:" "$work/$target.log" | tail -n 1 | sed "s/^/$target: executions /" || true
done
exit $status
