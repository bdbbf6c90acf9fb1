#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, when they are missing.
set -euo pipefail
cd "$(dirname "$0")/.."
packages=(cmake ninja-build g++ libgtest-dev libgmock-dev libbenchmark-dev libyaml-cpp-dev libcli11-dev
          libudunits2-dev libpugixml-dev libeigen3-dev libceres-dev nlohmann-json3-dev libxml2-utils gfortran clang
          libclang-rt-14-dev hyperfine jq time chromium dpkg-dev python3-scipy)
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
# Node.js with npm (the report's chart scripts): any installation on the PATH will do.
command -v npm >/dev/null 2>&1 || missing+=(nodejs npm)
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}" >/dev/null
fi

# The report's chart scripts (npm packages vega, vega-lite, vega-embed): installed from the pinned lock
# file, whose hashes npm checks, when node_modules is missing or was installed from another lock file.
# No package script is run: the report only copies the packages' built scripts into its pages.
web=tools/report/web
stamp=$web/node_modules/.tavril-lock-sha256
want=$(sha256sum "$web/package-lock.json" | cut -d' ' -f1)
if [ ! -f "$stamp" ] || [ "$(cat "$stamp")" != "$want" ]; then
  echo "installing the report's chart scripts (npm ci in $web)"
  (cd "$web" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error)
  echo "$want" >"$stamp"
fi
