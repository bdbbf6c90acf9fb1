#!/usr/bin/env bash
# Sets up, checks the documentation's links, the include order of the code and that a configure without
# the report's chart scripts stops with one line, then builds and runs every test: once in a normal
# build, once with AddressSanitizer and UndefinedBehaviorSanitizer, once with ThreadSanitizer, which then
# also runs a session on a large synthetic databank (any sanitizer report fails the run); then installs
# the normal build into a staging prefix, runs the demo from there and builds the Debian package.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/check-links.sh
scripts/check-layers.sh
scripts/check-configure.sh
jobs=$(nproc)
for preset in dev asan tsan; do
  echo "=== $preset build ==="
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
done
scripts/tsan-session.sh build/tsan
echo "=== installation ==="
scripts/check-install.sh build/dev
if [ -x fuzz/run-short.sh ]; then
  fuzz/run-short.sh
fi
