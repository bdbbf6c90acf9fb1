#!/usr/bin/env bash
# Report benchmark: builds the release programs, runs the demo session for its DRS input file, and makes
# from it a DRS file of 50 data groups (the demo's two published ethanol-water VLE groups twenty times
# each, its LLE, HE, GLE and CPE groups and its first ACT group twice each, under new names). Times
# `tavril-report FILE -o report.html --json results.json` on it.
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
python3 - "$work/bank/drs.inp" "$work/fifty.inp" <<'PY'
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
plan = [("VLE1", 20), ("VLE2", 20), ("LLE1", 2), ("HE1", 2), ("ACT1", 2), ("GLE1", 2), ("CPE1", 2)]
count = {}
for name, times in plan:
    bank = re.match(r"[A-Z]+", name).group(0)
    for _ in range(times):
        count[bank] = count.get(bank, 0) + 1
        block = "\n".join(groups[name])
        out += re.sub(r"(DATA-GROUP\s+)" + name + r"\b", r"\g<1>" + bank + str(count[bank]), block).split("\n")
out.append(";")
open(sys.argv[2], "w").write("\n".join(out) + "\n")
print(sum(count.values()), "data groups")
PY
grep -c '^DATA-GROUP' "$work/fifty.inp"
hyperfine --warmup 2 --runs "$runs" \
  "build/release/tavril-report '$work/fifty.inp' -o '$work/report.html' --json '$work/results.json'"
ls -l "$work/report.html" "$work/results.json"
