#!/usr/bin/env bash
# VLE memory benchmark: the two VLE searches that need the most memory. Builds the release programs and
# measures each session's peak memory (GNU time's maximum resident set size):
# - the largest found list: a databank source of 2,000 four-component TPXY data sets of 150 points each
#   (the largest block the storage takes, on a full found list), and a session that chooses the four
#   components, searches VLE without bounds, selects ALL on every page and writes the DRS input file;
# - a scan in which every record passes: a synthetic databank (`tavril-bank synth`) of 200,000 data sets
#   all of one pair, searched twice for the pair (the found list fills, the workers read ahead).
#
#   bench/vle-memory.sh [--keep DIR]
#
# The components are water, ethanol, methanol and acetone with their published Antoine constants
# (Poling, Prausnitz and O'Connell, 5th ed.); the points are made up and alike: only their number and
# size matter here. --keep DIR keeps the source, databank and session files in DIR; otherwise a
# temporary directory is used and removed at the end. Needs GNU time (Debian package `time`).
set -euo pipefail

keep=""
while (($#)); do
  case "$1" in
    --keep) keep="$2"; shift 2 ;;
    -h|--help) sed -n '2,15p' "$0"; exit 0 ;;
    *) echo "vle-memory.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done
command -v /usr/bin/time >/dev/null || { echo "vle-memory.sh: /usr/bin/time is missing (Debian: time)" >&2; exit 1; }

readonly datasets=2000 points=150 pageRows=10 furtherPageRows=19
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
cmake --preset release >/dev/null
cmake --build --preset release --target tavril tavril-bank >/dev/null

source "$root/bench/work_dir.sh"
useWorkDir "$keep"

awk -v datasets="$datasets" -v points="$points" 'BEGIN {
  print "components:"
  print "  - {ddb: 1, alias: WATER, formula: H2O, cas: 7732-18-5, name: WATER, mw: 18.015,"
  print "     antoine1: {a: 7.99074, b: 1687.537, c: 230.170, tmin: 0, tmax: 200}}"
  print "  - {ddb: 2, alias: ETHANOL, formula: C2H6O, cas: 64-17-5, name: ETHANOL, mw: 46.069,"
  print "     antoine1: {a: 8.21185, b: 1648.220, c: 230.918, tmin: 3, tmax: 96}}"
  print "  - {ddb: 3, alias: METHANOL, formula: CH4O, cas: 67-56-1, name: METHANOL, mw: 32.042,"
  print "     antoine1: {a: 8.07787, b: 1580.080, c: 239.500, tmin: -11, tmax: 83}}"
  print "  - {ddb: 4, alias: ACETONE, formula: C3H6O, cas: 67-64-1, name: ACETONE, mw: 58.08,"
  print "     antoine1: {a: 7.09350, b: 1197.010, c: 228.060, tmin: -26, tmax: 78}}"
  print "journals:"
  print "  - {number: 1, name: \"MEMORY BENCHMARK\"}"
  print "vle:"
  print "  references:"
  print "    - {number: 1, journal: 1, text: \"MADE-UP POINTS@ 1 (2026) 1\"}"
  print "  datasets:"
  for (d = 0; d < datasets; ++d) {
    print "    - {components: [1, 2, 3, 4], kind: 9, fixed: 760, reference: 1,"
    print "       columns: [x1, y1, x2, y2, x3, y3, P/mmHg, T/degC], points: ["
    for (p = 0; p < points; ++p) {
      printf "         [0.1, 0.15, 0.2, 0.25, 0.3, 0.3, %.1f, %.2f]%s\n", 700 + p * 0.1, 60 + p * 0.01, p + 1 < points ? "," : "]}"
    }
  }
}' > "$work/memory.yaml"
rm -rf "$work/db"
build/release/tavril-bank build "$work/memory.yaml" "$work/db"

# Pages of the listing: 10 rows on the first, 19 on each further page.
pages=$((1 + (datasets - pageRows + furtherPageRows - 1) / furtherPageRows))
{
  printf '%s\n' 3 1 2 3 4 "" N 1 "" "" "" "" "" ""
  for ((i = 0; i < pages; ++i)); do echo ALL; done
  printf '%s\n' N N N
} > "$work/answers.txt"
(cd "$work/db" && /usr/bin/time -v "$root/build/release/tavril" < "$work/answers.txt" > "$work/session.out" 2> "$work/time.txt")
grep -Eq "^ +$datasets DATA SET\(S\) WRITTEN TO FILE\.$" "$work/session.out" ||
  { echo "vle-memory.sh: the session did not write the $datasets data sets (see $work/session.out)" >&2; exit 1; }
drsLines=$(wc -l < "$work/db/drs.inp")

rm -rf "$work/dense"
build/release/tavril-bank synth --seed 1 --datasets 200000 --components 7000 --out "$work/dense" \
  --pair 17,4242 --pair-datasets 200000
printf '%s\n' 3 17 4242 "" N 1 "" "" "" "" X Y 1 800 "" 100 "" X N N N > "$work/dense-answers.txt"
(cd "$work/dense" && /usr/bin/time -v "$root/build/release/tavril" < "$work/dense-answers.txt" > "$work/dense.out" 2> "$work/dense-time.txt")
[[ $(grep -c "THE MAXIMUM NUMBER OF DATA SETS ALLOWED IS 2000" "$work/dense.out") == 2 ]] ||
  { echo "vle-memory.sh: the dense session did not fill the found list twice (see $work/dense.out)" >&2; exit 1; }

peak() { awk '/Maximum resident set size/ { printf "%.1f MB (%d KiB)", $NF / 1024, $NF }' "$1"; }
echo "VLE memory benchmark (target: under 20 MB)"
echo "  largest found list ($datasets four-component TPXY sets of $points points, $drsLines DRS lines): $(peak "$work/time.txt")"
echo "  every record passing (200,000 data sets of one pair, two searches):          $(peak "$work/dense-time.txt")"
