#!/usr/bin/env bash
# A session on a large synthetic VLE databank, run by the ThreadSanitizer build (build/tsan, after
# `cmake --build --preset tsan`): the components A and B chosen, VLE searched without and with bounds
# (the second search takes its candidates from the first one's memo), every data set listed and written.
# It runs on every processor and again on two (the workers then often hand a chunk to a caller that
# waits for it; on one processor the caller reads the chunks itself); any ThreadSanitizer report, or
# a session that does not write every data set it found, fails it.
#   scripts/tsan-session.sh [BUILD_DIR]     (default: build/tsan)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "${1:-build/tsan}" && pwd)
tavril=$build/tavril
readonly datasets=200000 components=7000 pairA=17 pairB=4242 pairDatasets=1500
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
db=$work/db
export TSAN_OPTIONS="halt_on_error=1 exitcode=66 ${TSAN_OPTIONS:-}"
"$build/tavril-bank" synth --seed 7 --datasets "$datasets" --components "$components" --out "$db" \
  --pair "$pairA,$pairB" --pair-datasets "$pairDatasets" > /dev/null
# The second search reuses the first one's candidates only from a system file unchanged for 2 s.
sleep 3

# The answers up to each listing; X leaves a listing, ALL on every page selects its data sets.
choose=(3 "$pairA" "$pairB" "" N)
unbounded=(1 "" "" "" "")
bounded=(1 800 "" 100 "")
printf '%s\n' "${choose[@]}" "${unbounded[@]}" X Y "${bounded[@]}" X N N N > "$work/probe.txt"
status=0
(cd "$db" && "$tavril" < "$work/probe.txt" > "$work/probe.out" 2> "$work/probe.err") || status=$?
if ((status != 0)); then
  echo "tsan-session: the probe session ended with status $status"; cat "$work/probe.err"; exit 1
fi
mapfile -t found < <(sed -n 's/^ TOTAL OF *\([0-9]*\) VLE DATA SET(S) FOUND FOR THE COMPONENTS SPECIFIED$/\1/p' "$work/probe.out")
((${#found[@]} == 2)) || { echo "tsan-session: the probe session did not search twice"; exit 1; }
# Pages of a group of n data sets: 10 rows on the first, 19 on each further page.
pages() { local n=$1; if ((n <= 10)); then echo 1; else echo $((1 + (n - 10 + 18) / 19)); fi; }
{
  printf '%s\n' "${choose[@]}" "${unbounded[@]}"
  for ((i = 0; i < $(pages "${found[0]}"); ++i)); do echo ALL; done
  printf '%s\n' Y "${bounded[@]}"
  for ((i = 0; i < $(pages "${found[1]}"); ++i)); do echo ALL; done
  printf '%s\n' N N N
} > "$work/answers.txt"

# The first two processors this script may run on ("0-14" or "0,3,5").
mapfile -t mine < <(taskset -pc $$ | sed 's/.*: *//' | tr ',' '\n' |
  awk -F- '{ for (c = $1; c <= ($2 == "" ? $1 : $2); ++c) print c }' | head -2)
two=${mine[0]},${mine[1]:-${mine[0]}}
for cpus in all "$two"; do
  launch=()
  [[ $cpus == all ]] || launch=(taskset -c "$cpus")
  status=0
  (cd "$db" && "${launch[@]}" "$tavril" < "$work/answers.txt" > "$work/session.out" 2> "$work/session.err") || status=$?
  if ((status != 0)) || [ -s "$work/session.err" ]; then
    echo "tsan-session: the session on processors $cpus ended with status $status"; cat "$work/session.err"; exit 1
  fi
  for n in "${found[@]}"; do
    grep -Eq "^ +$n DATA SET\(S\) WRITTEN TO FILE\.$" "$work/session.out" ||
      { echo "tsan-session: the session on processors $cpus did not write the $n data sets found"; exit 1; }
  done
done
echo "tsan-session: ${found[0]} and ${found[1]} data sets found and written on every processor and on two ($datasets data sets)"
