#!/usr/bin/env bash
# Sets up, builds, and runs the program's main job on the demo databank: a scripted session that
# chooses components, searches the databanks and writes a DRS input file; then the report of that file
# (charts and consistency tests of its data groups).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target tavril tavril-bank tavril-report
demo=build/demo
rm -rf "$demo"
build/release/tavril-bank build examples/demo/demo.yaml "$demo"
(cd "$demo" && ../release/tavril < ../../examples/demo/answers.txt)
echo
build/release/tavril-report "$demo/drs.inp" -o "$demo/report.html" --json "$demo/report.json"
echo "DRS input file written: $demo/drs.inp"
echo "Report written: $demo/report.html (results for scripts: $demo/report.json)"
