#!/usr/bin/env bash
# Installs a built tree into a staging prefix, runs the demo from the installed files only (the
# installed tavril-bank builds the installed demo source, the installed tavril answers the installed
# answer file), then builds the Debian package and checks that it holds the installed files and that
# its programs are linked against the shared C library. A file missing from the installation or the
# package fails the run.
#   scripts/check-install.sh [BUILD_DIR]     (default: build/dev, after a build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/dev}
stage=$PWD/build/stage
prefix=$stage/usr
rm -rf "$stage"
mkdir -p "$stage"
# Runs a step quietly; its output is shown when it fails.
quiet() {
  local out
  out=$("$@" 2>&1) || { echo "$out"; echo "check-install: failed: $*"; exit 1; }
}
quiet cmake --install "$build" --prefix "$prefix"

installed=(bin/tavril bin/tavril-bank bin/tavril-fit share/tavril/demo/demo.yaml share/tavril/demo/answers.txt
           share/doc/tavril/README.md share/doc/tavril/docs/README.md share/doc/tavril/docs/databank-source.md
           share/doc/tavril/docs/images/demo-fit.png)
# The report program is installed once the build defines it. (The target list is taken whole first: a
# grep -q that stops at its first match would end ninja's output early, and under pipefail the test
# would then fail now and then.)
targets=$(ninja -C "$build" -t targets all)
if grep -Eq '(^|/)tavril-report:' <<<"$targets"; then installed+=(bin/tavril-report); fi
for f in "${installed[@]}"; do
  [ -f "$prefix/$f" ] || { echo "check-install: $f is not installed"; exit 1; }
done

version=$("$prefix/bin/tavril" --version)
[[ $version == "tavril "* ]] || { echo "check-install: tavril --version printed '$version'"; exit 1; }

demo=$stage/demo
quiet "$prefix/bin/tavril-bank" build "$prefix/share/tavril/demo/demo.yaml" "$demo"
status=0
(cd "$demo" && "$prefix/bin/tavril" < "$prefix/share/tavril/demo/answers.txt" > console.txt) || status=$?
if [ "$status" -ne 0 ]; then
  echo "check-install: the installed demo session ended with status $status"; tail -5 "$demo/console.txt"; exit 1
fi
for group in VLE LLE HE ACT GLE CPE; do
  grep -Eq "^DATA-GROUP +$group[0-9]" "$demo/drs.inp" ||
    { echo "check-install: the demo's DRS input file has no $group data group"; exit 1; }
done

# The installed report program needs nothing from the source tree: its page scripts are compiled in.
# The installed fit does the regression the demo's file asks for, and the report draws it.
quiet "$prefix/bin/tavril-fit" "$demo/drs.inp" --json "$demo/fit.json"
grep -q '"models"' "$demo/fit.json" || { echo "check-install: the installed tavril-fit wrote no results"; exit 1; }
if [ -x "$prefix/bin/tavril-report" ]; then
  quiet "$prefix/bin/tavril-report" "$demo/drs.inp" --fit "$demo/fit.json" -o "$demo/report.html"
  grep -q "</html>" "$demo/report.html" || { echo "check-install: the installed tavril-report wrote no page"; exit 1; }
fi

quiet cpack --config "$build/CPackConfig.cmake" -B "$stage/package"
debs=("$stage"/package/tavril_*.deb)
[ -f "${debs[0]}" ] || { echo "check-install: no .deb was built"; exit 1; }
listing=$(dpkg-deb -c "${debs[0]}")
for f in "${installed[@]}"; do
  grep -q " \./usr/$f\$" <<<"$listing" || { echo "check-install: ${debs[0]##*/} lacks /usr/$f"; exit 1; }
done
# Debian Policy: packaged programs use the shared C library (and the package depends on it).
unpacked=$stage/unpacked
dpkg-deb -x "${debs[0]}" "$unpacked"
for f in "${installed[@]}"; do
  [[ $f == bin/* ]] || continue
  readelf -d "$unpacked/usr/$f" | grep -q 'Shared library: \[libc\.so\.6\]' ||
    { echo "check-install: /usr/$f in ${debs[0]##*/} is not linked against the shared C library"; exit 1; }
done
depends=$(dpkg-deb -f "${debs[0]}" Depends)
[[ $depends == *libc6* ]] || { echo "check-install: package dependencies missing: '$depends'"; exit 1; }
echo "installed demo ran; ${debs[0]##*/} holds ${#installed[@]} installed files (Depends: $depends)"
