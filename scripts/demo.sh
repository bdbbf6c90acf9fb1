#!/usr/bin/env bash
# Sets up, builds, and runs the program's main job on the demo databank: a session answered from the
# command line (tavril retrieve) that chooses components, searches the databanks and writes a DRS input
# file; the regression that file asks for (tavril-fit); then the report of that file (charts and
# consistency tests of its data groups, with the fitted models drawn).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target tavril tavril-bank tavril-fit tavril-report
demo=build/demo
rm -rf "$demo"
build/release/tavril-bank build examples/demo/demo.yaml "$demo"
# The retrieval answered from the command line: the same DRS input file as the dialogue answered from
# examples/demo/answers.txt writes.
build/release/tavril retrieve -C "$demo" ETHANOL BENZENE N-HEXANE CYCLOHEXANE 1 10 CO2 67-64-1 name:TOLUENE \
  --databank VLE,LLE,HE,ACT,GLE,CPE --model NRTL --model WILSON --case
echo
build/release/tavril-fit "$demo/drs.inp" --json "$demo/fit.json" --csv "$demo/fit.csv"
echo
build/release/tavril-report "$demo/drs.inp" --fit "$demo/fit.json" -o "$demo/report.html" --json "$demo/report.json"
echo "DRS input file written: $demo/drs.inp"
echo "Fitted parameters written: $demo/fit.json ($demo/fit.csv)"
echo "Report written: $demo/report.html (results for scripts: $demo/report.json)"
