#!/usr/bin/env bash
# The VLE scan benchmark (bench/vle-scan.sh) on one processor, on two and on all, for one or more
# tavril programs: rounds of one benchmark run of each program on each processor set, in turn, so
# that a change in the machine's load falls on all alike. Prints, for each program and processor set,
# the median over the rounds of the session's and cat's fastest and mean times and of the two ratios.
#
#   bench/vle-scan-cpus.sh [--rounds N] [--runs N] [--keep DIR] [PROGRAM ...]
#
# Without programs the release build's tavril is timed. --runs is passed to vle-scan.sh (runs of each
# command per benchmark run); --keep DIR keeps the databank (written once) and the results there.
# The processors are the first one and the first two this script may run on.
set -euo pipefail

rounds=5
runs=10
keep=""
programs=()
while (($#)); do
  case "$1" in
    --rounds) rounds="$2"; shift 2 ;;
    --runs) runs="$2"; shift 2 ;;
    --keep) keep="$2"; shift 2 ;;
    -h|--help) sed -n '2,11p' "$0"; exit 0 ;;
    -*) echo "vle-scan-cpus.sh: unknown argument $1" >&2; exit 2 ;;
    *) programs+=("$1"); shift ;;
  esac
done
root="$(cd "$(dirname "$0")/.." && pwd)"
((${#programs[@]})) || programs=("$root/build/release/tavril")
source "$root/bench/work_dir.sh"
useWorkDir "$keep"

# The first two processors of this process's affinity list ("0-14" or "0,3,5").
mapfile -t cpuList < <(taskset -pc $$ | sed 's/.*: *//' | tr ',' '\n' |
  awk -F- '{ for (c = $1; c <= ($2 == "" ? $1 : $2); ++c) print c }' | head -2)
sets=("${cpuList[0]}" "${cpuList[0]},${cpuList[1]:-${cpuList[0]}}" all)

results="$work/cpus-results.txt"
: > "$results"
for ((round = 1; round <= rounds; ++round)); do
  for set in "${sets[@]}"; do
    for p in "${programs[@]}"; do
      cpus=()
      [[ $set == all ]] || cpus=(--cpus "$set")
      out=$("$root/bench/vle-scan.sh" --keep "$work" --runs "$runs" --program "$p" "${cpus[@]}" 2>&1) ||
        { echo "$out" >&2; exit 1; }
      # program, processors, session mean and fastest, cat mean and fastest (ms), ratios fastest and means
      awk -v p="$p" -v s="$set" '
        /session wall time/ { sm = $4; sf = $10 }
        /cat vle.sys/ { cm = $4; cf = $10 }
        /ratio session/ { rf = $5; sub(/;/, "", $9); rm = $9 }
        END { print p, s, sm, sf, cm, cf, rf, rm }' <<<"$out" >> "$results"
    done
  done
  echo "round $round of $rounds done ($(uptime | sed 's/.*load/load/'))"
done

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
echo
printf '%-48s %-6s %17s %17s %14s\n' program processors "session mean/min" "cat mean/min" "ratio min/mean"
for p in "${programs[@]}"; do
  for set in "${sets[@]}"; do
    col() { awk -v p="$p" -v s="$set" -v c="$1" '$1 == p && $2 == s { print $c }' "$results" | median; }
    printf '%-48s %-6s %8s/%-8s %8s/%-8s %6s/%-6s\n' "$p" "$set" "$(col 3)" "$(col 4)" "$(col 5)" "$(col 6)" "$(col 7)" "$(col 8)"
  done
done
