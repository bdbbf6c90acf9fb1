#!/usr/bin/env bash
# Sets up, builds, and runs the program's main job on the demo databank: a scripted session that
# chooses components, searches the databanks and writes a DRS input file.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target tavril tavril-bank
demo=build/demo
rm -rf "$demo"
build/release/tavril-bank build examples/demo/demo.yaml "$demo"
(cd "$demo" && ../release/tavril < ../../examples/demo/answers.txt)
echo
echo "DRS input file written: $demo/drs.inp"
