#!/usr/bin/env bash
# VLE scan benchmark: builds the release programs, writes a seeded synthetic VLE databank of 1,000,000
# data sets over 7,000 components (1,500 of them of the pair A, B) and times a scripted session that
# chooses A and B, searches VLE without and with bounds, selects ALL on every page and writes the DRS
# input file. Prints the session's wall time next to the time `cat` takes to read the same system and
# pointer files, the session's peak memory and, on its last line, the ratio of the session's fastest run
# to cat's fastest run (the machine may be shared: the fastest runs are the least disturbed ones). The
# two commands are timed in alternate rounds of two runs each, so that a change in the machine's load
# falls on both alike.
#
#   bench/vle-scan.sh [--seed S] [--runs N] [--keep DIR] [--cpus LIST] [--program PATH]
#
# --keep DIR writes the databank, answer file and results into DIR (kept; a databank of the same seed
# already there is used again); otherwise a temporary directory is used and removed at the end.
# --cpus LIST runs both commands on those processors only (taskset -c LIST). --program PATH times that
# tavril instead of the release build's. Needs hyperfine, jq and GNU time (/usr/bin/time; Debian
# packages hyperfine, jq and time).
set -euo pipefail

seed=1
runs=10
keep=""
cpus=""
program=""
while (($#)); do
  case "$1" in
    --seed) seed="$2"; shift 2 ;;
    --runs) runs="$2"; shift 2 ;;
    --keep) keep="$2"; shift 2 ;;
    --cpus) cpus="$2"; shift 2 ;;
    --program) program="$2"; shift 2 ;;
    -h|--help) sed -n '2,16p' "$0"; exit 0 ;;
    *) echo "vle-scan.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done

# The synthetic databank and the session.
readonly datasets=1000000 components=7000 pairA=17 pairB=4242 pairDatasets=1500
# Bounds of the second search: maximum pressure (mm Hg) and maximum temperature (C).
readonly maxPressure=800 maxTemperature=100

for tool in hyperfine jq /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "vle-scan.sh: $tool is missing (Debian: hyperfine, jq, time)" >&2; exit 1; }
done

root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
cmake --preset release >/dev/null
cmake --build --preset release --target tavril tavril-bank >/dev/null
tavril="$root/build/release/tavril"
[[ -z "$program" ]] || tavril="$(cd "$(dirname "$program")" && pwd)/$(basename "$program")"
bank="$root/build/release/tavril-bank"
# Both commands on the processors asked for.
pin=""
[[ -z "$cpus" ]] || pin="taskset -c $cpus "

source "$root/bench/work_dir.sh"
useWorkDir "$keep"
db="$work/db"
made="$seed $datasets $components $pairA,$pairB $pairDatasets"
if [[ -f "$db/.bench-databank" && "$(cat "$db/.bench-databank")" == "$made" ]]; then
  echo "using the synthetic databank in $db (seed $seed)"
else
  rm -rf "$db"
  echo "writing the synthetic databank (seed $seed) ..."
  "$bank" synth --seed "$seed" --datasets "$datasets" --components "$components" --out "$db" \
    --pair "$pairA,$pairB" --pair-datasets "$pairDatasets"
  # A databank in use has stood unchanged for long. Its files are on disk (the system's writing out of
  # 1.3 GB of new files would otherwise fall into the timings), and a second search takes the first
  # search's candidates only from a system file that has not changed for 2 s (a file changed again
  # within its time stamps' resolution could look unchanged), so the new files are left to stand that
  # long, as a user's would.
  sync "$db"/*
  sleep 3
  echo "$made" > "$db/.bench-databank"
fi

# Pages of a group of n data sets: 10 rows on the first, 19 on each further page.
pages() { local n=$1; if ((n <= 10)); then echo 1; else echo $((1 + (n - 10 + 18) / 19)); fi; }

# The answers up to each listing; a listing is answered with `alls` ALL lines.
choose=(3 "$pairA" "$pairB" "" N)
unbounded=(1 "" "" "" "")
bounded=(1 "$maxPressure" "" "$maxTemperature" "")
write_answers() {  # first-search answers, second-search answers
  printf '%s\n' "${choose[@]}" "${unbounded[@]}"
  for ((i = 0; i < $1; ++i)); do echo ALL; done
  printf '%s\n' Y "${bounded[@]}"
  for ((i = 0; i < $2; ++i)); do echo ALL; done
  # No further search; no PARAMETERS paragraph; no CASE paragraph.
  printf '%s\n' N N N
}

# A probe session (X on each first page) finds how many data sets each search lists; it also brings
# the databank files into the page cache. Each search must list one group (the pair), so that the
# pages follow from the count.
printf '%s\n' "${choose[@]}" "${unbounded[@]}" X Y "${bounded[@]}" X N N N > "$work/probe.txt"
(cd "$db" && "$tavril" < "$work/probe.txt" > "$work/probe.out") || { echo "probe session failed" >&2; exit 1; }
mapfile -t found < <(sed -n 's/^ TOTAL OF *\([0-9]*\) VLE DATA SET(S) FOUND FOR THE COMPONENTS SPECIFIED$/\1/p' "$work/probe.out")
mapfile -t groups < <(sed -n 's/^ THERE ARE *\([0-9]*\) DATA SET(S) FOR:$/\1/p' "$work/probe.out")
if ((${#found[@]} != 2)) || [[ "${groups[*]}" != "${found[*]}" ]]; then
  echo "vle-scan.sh: the probe session did not list one group per search (found: ${found[*]:-none}; groups: ${groups[*]:-none})" >&2
  exit 1
fi
write_answers "$(pages "${found[0]}")" "$(pages "${found[1]}")" > "$work/answers.txt"

# One checked session: every data set written, exit status 0.
(cd "$db" && "$tavril" < "$work/answers.txt" > "$work/session.out")
for n in "${found[@]}"; do
  grep -Eq "^ +$n DATA SET\(S\) WRITTEN TO FILE\.$" "$work/session.out" ||
    { echo "vle-scan.sh: the session did not write the $n data sets found (see $work/session.out)" >&2; exit 1; }
done
drsLines=$(wc -l < "$db/drs.inp")

# Timings (page cache warm): rounds of two runs of each command, in turn the session first and cat
# first, one warm-up run in the first round; then peak memory of one session.
sessionCommand="$pin$tavril < '$work/answers.txt' > /dev/null"
catCommand="${pin}cat vle.sys vle.ptr > /dev/null"
rm -f "$work"/round-*.json
for ((round = 0; round * 2 < runs; ++round)); do
  if ((round % 2 == 0)); then order=(-n session "$sessionCommand" -n cat "$catCommand")
  else order=(-n cat "$catCommand" -n session "$sessionCommand"); fi
  (cd "$db" && hyperfine --style none --warmup $((round == 0 ? 1 : 0)) --runs $((runs - 2 * round < 2 ? 1 : 2)) \
    --export-json "$work/round-$round.json" "${order[@]}" >> "$work/hyperfine.txt" 2>&1)
done
(cd "$db" && /usr/bin/time -v $pin"$tavril" < "$work/answers.txt" > /dev/null 2> "$work/time.txt")
peakKiB=$(sed -n 's/^[[:space:]]*Maximum resident set size (kbytes): *//p' "$work/time.txt")

# Mean, standard deviation and fastest of one command's runs over all rounds (seconds).
stats() {
  jq -r --arg name "$1" '.results[] | select(.command == $name) | .times[]' "$work"/round-*.json |
    awk '{ t[NR] = $1; s += $1; if (NR == 1 || $1 < m) m = $1 }
         END { mean = s / NR; for (i = 1; i <= NR; ++i) v += (t[i] - mean) ^ 2
               printf "%.6f %.6f %.6f\n", mean, (NR > 1 ? sqrt(v / (NR - 1)) : 0), m }'
}
ms() { awk -v s="$1" 'BEGIN { printf "%.1f", s * 1000 }'; }
read -r sessionMean sessionSd sessionMin < <(stats session)
read -r catMean catSd catMin < <(stats cat)
sysBytes=$(stat -c %s "$db/vle.sys"); ptrBytes=$(stat -c %s "$db/vle.ptr")

echo
echo "VLE scan benchmark (seed $seed, $datasets data sets, $components components, $runs runs each, processors: ${cpus:-all})"
echo "  searches: ${found[0]} data sets found without bounds, ${found[1]} with P <= $maxPressure mm Hg and T <= $maxTemperature C; all written ($drsLines DRS lines)"
printf '  session wall time      %8s ms +- %s ms (min %s ms)\n' "$(ms "$sessionMean")" "$(ms "$sessionSd")" "$(ms "$sessionMin")"
printf '  cat vle.sys vle.ptr    %8s ms +- %s ms (min %s ms; %d + %d bytes)\n' "$(ms "$catMean")" "$(ms "$catSd")" "$(ms "$catMin")" "$sysBytes" "$ptrBytes"
printf '  session peak memory    %8s MB (maximum resident set size %s KiB; target: under 20 MB)\n' \
  "$(awk -v k="$peakKiB" 'BEGIN { printf "%.1f", k / 1024 }')" "$peakKiB"
printf '  ratio session / cat    %8s   (fastest runs; means: %s; target: at most 1.0)\n' \
  "$(awk -v a="$sessionMin" -v b="$catMin" 'BEGIN { printf "%.2f", a / b }')" \
  "$(awk -v a="$sessionMean" -v b="$catMean" 'BEGIN { printf "%.2f", a / b }')"
