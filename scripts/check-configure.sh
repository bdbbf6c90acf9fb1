#!/usr/bin/env bash
# A configure of a tree without the report's chart scripts (a fresh clone before scripts/setup.sh) stops
# at once with one line that names what is missing and what installs it. Configures a copy of the tree
# without tools/report/web/node_modules in a scratch directory; nothing is built.
set -euo pipefail
cd "$(dirname "$0")/.."
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
tar -C . --exclude=./.git --exclude=./build --exclude=./tools/report/web/node_modules -cf - . | tar -C "$scratch" -xf -
expected="tools/report/web/node_modules/vega/build/vega.min.js is missing (the report's chart scripts): scripts/setup.sh installs them"
if (cd "$scratch" && cmake --preset release >"$scratch/configure.log" 2>&1); then
  echo "check-configure: the configure without node_modules went through"
  exit 1
fi
if ! sed 's/^ *//' "$scratch/configure.log" | grep -qxF "$expected" || [ -e "$scratch/build/release/build.ninja" ]; then
  echo "check-configure: the configure without node_modules did not stop with the line"
  echo "  $expected"
  cat "$scratch/configure.log"
  exit 1
fi
echo "check-configure: a tree without node_modules stops at configure time, naming what is missing"
