#!/usr/bin/env bash
# Fit benchmark: builds the release preset's tavril-fit-bench (bench/fit_bench.cpp) and runs it. It fits
# 50 synthetic binary VLE groups of 20 points each (isothermal and isobaric) with the ml objective, once
# per model, and fails a model whose fit does not recover the parameters the data were made from.
#
#   bench/fit.sh [benchmark options, e.g. --benchmark_repetitions=5]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j 4 --target tavril-fit-bench >/dev/null
exec build/release/tavril-fit-bench "$@"
