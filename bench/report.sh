#!/usr/bin/env bash
# Report benchmark: builds the release programs, runs the demo session for its DRS input file, and makes
# from it a DRS file of 50 data groups (the demo's two published ethanol-water VLE groups twenty times
# each, its LLE, HE, GLE and CPE groups and its first ACT group twice each, under new names) and one of
# 500 (the same, ten times over). Times `tavril-report FILE -o report.html --json results.json` on both,
# and the 500-group page opening in headless Chromium (Debian package chromium): the page's own clock
# for the charts of its first window (ms after it began to load), and the whole browser run.
#
#   bench/report.sh [--runs N] [--keep DIR]
#
# --keep DIR keeps the DRS file and the report in DIR; otherwise a temporary directory is used and
# removed at the end. Needs hyperfine (Debian package hyperfine) and python3.
set -euo pipefail

runs=20
keep=""
while (($#)); do
  case "$1" in
    --runs) runs="$2"; shift 2 ;;
    --keep) keep="$2"; shift 2 ;;
    -h|--help) sed -n '2,10p' "$0"; exit 0 ;;
    *) echo "report.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done
command -v hyperfine >/dev/null || { echo "report.sh: hyperfine is missing (Debian: hyperfine)" >&2; exit 1; }

root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release --target tavril tavril-bank tavril-report >/dev/null

source "$root/bench/work_dir.sh"
useWorkDir "$keep"
build/release/tavril-bank build examples/demo/demo.yaml "$work/bank"
(cd "$work/bank" && "$root/build/release/tavril" <"$root/examples/demo/answers.txt" >/dev/null)

# Head (up to the first data group's comments), then each chosen data group with its comment lines,
# repeated under new names.
for times in 1 10; do
python3 - "$work/bank/drs.inp" "$work/groups-$times.inp" "$times" <<'PY'
import re, sys
lines = open(sys.argv[1]).read().split("\n")
starts = [i for i, l in enumerate(lines) if l.startswith("DATA-GROUP")]
def begin(i):  # the comment lines before a data group belong to it
    while i > 0 and lines[i - 1].startswith(";") and not lines[i - 1].startswith(";---"):
        i -= 1
    return i
def end(i):
    j = i + 1
    while j < len(lines) and not (lines[j] and lines[j][0] not in " ;"):
        j += 1
    while lines[j - 1].startswith(";"):
        j -= 1
    return j
groups = {lines[s].split()[1]: lines[begin(s):end(s)] for s in starts}
out = lines[:begin(starts[0])]
scale = int(sys.argv[3])
plan = [(name, n * scale) for name, n in [("VLE1", 20), ("VLE2", 20), ("LLE1", 2), ("HE1", 2), ("ACT1", 2), ("GLE1", 2), ("CPE1", 2)]]
count = {}
for name, times in plan:
    bank = re.match(r"[A-Z]+", name).group(0)
    for _ in range(times):
        count[bank] = count.get(bank, 0) + 1
        block = "\n".join(groups[name])
        out += re.sub(r"(DATA-GROUP\s+)" + name + r"\b", r"\g<1>" + bank + str(count[bank]), block).split("\n")
out += [";", "IN-UNITS  SI  TEMP=C  PRES=MMHG", ";", ";", ";"]
open(sys.argv[2], "w").write("\n".join(out) + "\n")
print(sum(count.values()), "data groups")
PY
done
for times in 1 10; do
  grep -c '^DATA-GROUP' "$work/groups-$times.inp"
  hyperfine --warmup 2 --runs "$runs" \
    "build/release/tavril-report '$work/groups-$times.inp' -o '$work/report-$times.html' --json '$work/results-$times.json'"
  ls -l "$work/report-$times.html" "$work/results-$times.json"
done

# Opening the 500-group page: five runs of headless Chromium with a fresh profile each.
command -v chromium >/dev/null || { echo "report.sh: chromium is missing (Debian: chromium)" >&2; exit 1; }
sandbox=()
[ "$(id -u)" -eq 0 ] && sandbox=(--no-sandbox)
for run in 1 2 3 4 5; do
  rm -rf "$work/profile"
  start=$(date +%s%N)
  chromium --headless --disable-gpu --no-first-run --disable-background-networking --disable-component-update \
    --disable-sync --window-size=1400,1800 --virtual-time-budget=10000 --user-data-dir="$work/profile" "${sandbox[@]}" \
    --dump-dom "file://$work/report-10.html" 2>/dev/null >"$work/dom.html"
  end=$(date +%s%N)
  first=$(grep -o '"firstScreenMs":[0-9]*' "$work/dom.html" | cut -d: -f2)
  nodes=$(grep -o '"nodes":[0-9]*' "$work/dom.html" | cut -d: -f2)
  echo "open 500 groups: first window drawn ${first:-?} ms after the page began to load (page clock), $nodes elements; browser run $(( (end - start) / 1000000 )) ms"
done
