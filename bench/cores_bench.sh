#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# How quarrix-find uses the CPUs it has, beside rg, ugrep, grep and bfs doing
# the same work: each program at its default threads, each on one thread
# (-j1), and each at its default threads confined by taskset to 1, 2, 4, 8 and
# all CPUs. Warm cache. Every row's programs take turns inside one hyperfine
# call per round, so that other work on the machine weighs on all of them
# alike; each figure is the median of the rounds, wall seconds and the CPU
# seconds (user and system) of the same runs. Output is read through a pipe
# (grep and ugrep stop at their first match when it goes to /dev/null).
# Prints figures and ratios only.
set -euo pipefail

usage() {
  cat <<'EOF'
Usage: bench/cores_bench.sh [OPTION]... PROGRAM [PROGRAM_B]

Times PROGRAM (a quarrix-find binary) beside its peers; with PROGRAM_B (say a
branch's build beside main's) both run in every row, and PROGRAM_B's line
shows A/B.

Rows, on the Linux source tree given with --linux (skipped without it):
  "PM_RESUME" with four lines of context      beside rg, rg -j1, ugrep, grep -r
  --case-sensitive -w -E '[A-Z]+_SUSPEND'      beside rg -w
  "return" (a large output)                    beside rg
  the listing of *.c with sizes                beside bfs -printf
and on each --tree: a rare text (--rare), "deprecated" and a text beyond
ASCII (--unicode), beside rg -i.

Modes (--modes, comma-separated; threads, j1 and scaling by default):
  threads   every program at its default threads
  j1        quarrix-find -j1 beside rg -j1 (bfs lists on one thread anyway)
  scaling   the rows under taskset -c 0, 0-1, 0-3, 0-7 and all CPUs
            (--cpus), every program at its default threads; grep -r and
            rg -j1, which run on one thread anyway, are left out
  busy      the rows at the default threads beside one busy loop per CPU,
            as on a machine that a build keeps busy, with quarrix-find -j1
            and rg -j1 beside them

Options:
  --linux DIR     the Linux source tree (an unpacked linux-source package)
  --tree DIR      a tree for the rare text and "deprecated"; may be repeated
                  (default: /usr/include and /usr/share)
  --rare TEXT     the rare text, found in a handful of files (default O_TMPFILE)
  --unicode TEXT  the text beyond ASCII, whose letters fold beyond ASCII
                  too (default "été", which also finds "ÉTÉ")
  --runs N        rounds per row, the median is reported (default 5)
  --quick         3 rounds, and the scaling mode on 1 and all CPUs only
  --modes LIST    which modes to run (threads,j1,scaling)
  --cpus LIST     the CPU sets of the scaling mode, blank-separated, "all"
                  for no taskset (default "0 0-1 0-3 0-7 all")
  -h, --help      show this help

Columns: wall and CPU seconds (medians), the lines printed, and the ratios
A/this and B/this of quarrix-find's wall and CPU time to this line's program
(below 1: quarrix-find took less). A peer that is not installed is skipped
with a note (scripts/install-deps bench installs them). A full run with
--linux takes about ten minutes on 15 CPUs.
EOF
}

runs=""
quick=0
linux=""
trees=()
rare=O_TMPFILE
unicode=été
modes=threads,j1,scaling
cpu_sets="0 0-1 0-3 0-7 all"
cpus_given=0
programs=()
while [ $# -gt 0 ]; do
  case $1 in
    -h | --help) usage; exit 0 ;;
    --linux) linux=${2:?--linux needs a folder}; shift ;;
    --tree) trees+=("${2:?--tree needs a folder}"); shift ;;
    --rare) rare=${2:?--rare needs a text}; shift ;;
    --unicode) unicode=${2:?--unicode needs a text}; shift ;;
    --runs) runs=${2:?--runs needs a number}; shift ;;
    --quick) quick=1 ;;
    --modes) modes=${2:?--modes needs a list}; shift ;;
    --cpus) cpu_sets=${2:?--cpus needs a list}; cpus_given=1; shift ;;
    -*) echo "cores_bench: unknown option $1 (see --help)" >&2; exit 2 ;;
    *) programs+=("$1") ;;
  esac
  shift
done
if [ $quick -eq 1 ]; then
  runs=${runs:-3}
  [ $cpus_given -eq 1 ] || cpu_sets="0 all"
fi
runs=${runs:-5}
[ ${#trees[@]} -gt 0 ] || trees=(/usr/include /usr/share)
case ${#programs[@]} in
  1 | 2) ;;
  *) echo "cores_bench: give one or two quarrix-find binaries (see --help)" >&2; exit 2 ;;
esac
[[ $runs =~ ^[1-9][0-9]*$ ]] || { echo "cores_bench: --runs takes a whole number from 1" >&2; exit 2; }
for program in "${programs[@]}"; do
  [ -x "$program" ] || { echo "cores_bench: no quarrix-find at $program; build it first" >&2; exit 2; }
done
for folder in "$linux" "${trees[@]}"; do
  [ -z "$folder" ] || [ -d "$folder" ] || { echo "cores_bench: no folder $folder" >&2; exit 2; }
done
command -v hyperfine >/dev/null 2>&1 ||
  { echo "cores_bench: needs hyperfine (scripts/install-deps bench)" >&2; exit 2; }

work=$(mktemp -d)
busy_loops=()
stop_busy_loops() {
  [ ${#busy_loops[@]} -eq 0 ] || kill "${busy_loops[@]}" 2>/dev/null || true
  busy_loops=()
}
trap 'stop_busy_loops; rm -rf "$work"' EXIT

quote() { printf "'%s'" "${1//\'/\'\\\'\'}"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else printf "-" }'; }
median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.6f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

if [ ${#programs[@]} -eq 2 ]; then our_names=("quarrix A" "quarrix B"); else our_names=(quarrix-find); fi
prefix=""   # taskset, in the scaling mode
cpu_set=all
row_mode=threads
row_tag=""
declare -A line_counts   # by command without the taskset: the output is the same

# row TITLE QUARRIX_ARGUMENTS [NAME COMMAND]...
# Runs every quarrix-find binary with the arguments, and each peer, once
# untimed (which warms the cache and counts the lines) unless an earlier row
# ran it, then RUNS rounds of one hyperfine call with every command, the
# order turning round each time.
row() {
  local title=$1 arguments=$2 names=() bare=() commands=() i
  shift 2
  for i in "${!programs[@]}"; do
    names+=("${our_names[$i]}")
    bare+=("$(quote "${programs[$i]}") $arguments")
  done
  while [ $# -gt 0 ]; do
    local program=${2%% *}
    program=${program#\'}
    if command -v "${program%\'}" >/dev/null 2>&1; then
      names+=("$1")
      bare+=("$2")
    else
      printf '%-46s %-12s not installed (scripts/install-deps bench)\n' "$title$row_tag" "$1"
    fi
    shift 2
  done
  local lines=() walls=() cpus=() c round order
  for c in "${!bare[@]}"; do
    commands[c]=$prefix${bare[$c]}
    [ -n "${line_counts[${bare[$c]}]:-}" ] ||
      line_counts[${bare[$c]}]=$(bash -c "${commands[$c]} 2>/dev/null | wc -l")
    lines[c]=${line_counts[${bare[$c]}]}
    : >"$work/$c"
  done
  for ((round = 0; round < runs; round++)); do
    order=("${!commands[@]}")
    if ((round % 2)); then
      order=()
      for ((c = ${#commands[@]} - 1; c >= 0; c--)); do order+=("$c"); done
    fi
    local hyperfine=(hyperfine -N -i --runs 1 --output=pipe --style none --export-csv "$work/csv")
    for c in "${order[@]}"; do hyperfine+=(-n "$c" "${commands[$c]}"); done
    "${hyperfine[@]}" >/dev/null 2>"$work/err" || { cat "$work/err" >&2; exit 1; }
    # command,mean,stddev,median,user,system,min,max: one run, so mean is that run.
    awk -F, -v dir="$work" 'NR > 1 { printf "%s %.6f\n", $2, $5 + $6 >> (dir "/" $1) }' "$work/csv"
  done
  for c in "${!commands[@]}"; do
    walls[c]=$(awk '{ print $1 }' "$work/$c" | median)
    cpus[c]=$(awk '{ print $2 }' "$work/$c" | median)
  done
  local shown=$title$row_tag
  for c in "${!commands[@]}"; do
    local ratios="" p
    for p in "${!programs[@]}"; do
      [ "$c" -ne "$p" ] || { ratios+=$(printf '  %6s %6s' "" ""); continue; }
      ratios+=$(printf '  %6s %6s' "$(ratio "${walls[$p]}" "${walls[$c]}")" "$(ratio "${cpus[$p]}" "${cpus[$c]}")")
    done
    printf '%-46s %-12s %8.3f %8.3f %9d%s\n' "$shown" "${names[$c]}" "${walls[$c]}" "${cpus[$c]}" \
      "${lines[$c]}" "$ratios"
    shown=""
    [ "$row_mode" != scaling ] ||
      printf '%s\t%s\t%s\t%s/%s\n' "$title" "${names[$c]}" "$cpu_set" \
        "$(printf '%.2f' "${walls[$c]}")" "$(printf '%.2f' "${cpus[$c]}")" >>"$work/scaling"
  done
}

# rows MODE: every row of the mode, with $prefix in front of each command.
rows() {
  local mode=$1 j="" rg=rg dir text spec peers
  row_mode=$mode
  case $mode in
    threads) row_tag="" ;;
    j1) j="-j1 "; row_tag=" -j1"; rg="rg -j1" ;;
    scaling) row_tag=" @$cpu_set" ;;
    busy) row_tag=" +busy" ;;
  esac
  if [ -n "$linux" ]; then
    linux=${linux%/}
    dir=$(quote "$linux")
    spec=$(quote "$linux/*")
    case $mode in
      threads) peers=(rg "rg -i -n -C4 PM_RESUME $dir" "rg -j1" "rg -j1 -i -n -C4 PM_RESUME $dir"
        ugrep "ugrep -r -i -n -C4 PM_RESUME $dir" "grep -r" "grep -r -i -n -C4 PM_RESUME $dir") ;;
      j1) peers=("rg -j1" "rg -j1 -i -n -C4 PM_RESUME $dir") ;;
      scaling) peers=(rg "rg -i -n -C4 PM_RESUME $dir" ugrep "ugrep -r -i -n -C4 PM_RESUME $dir") ;;
      busy) peers=("quarrix -j1" "$(quote "${programs[0]}") -j1 -r $spec PM_RESUME"
        rg "rg -i -n -C4 PM_RESUME $dir" "rg -j1" "rg -j1 -i -n -C4 PM_RESUME $dir") ;;
    esac
    row "linux PM_RESUME -C4" "${j}-r $spec PM_RESUME" "${peers[@]}"
    row "linux -w -E [A-Z]+_SUSPEND" "${j}-r --case-sensitive -w -E $spec '[A-Z]+_SUSPEND'" \
      "$rg" "rg $j-n -w -C4 '[A-Z]+_SUSPEND' $dir"
    row "linux return -C4" "${j}-r $spec return" "$rg" "rg $j-i -n -C4 return $dir"
    row "linux list *.c" "${j}-r $(quote "$linux/*.c")" bfs "bfs $dir -name '*.c' -printf '%s %p\n'"
  fi
  for dir in "${trees[@]}"; do
    dir=${dir%/}
    for text in "$rare" deprecated "$unicode"; do
      row "$dir $text" "${j}-r $(quote "$dir/*") $(quote "$text")" \
        "$rg" "rg $j-i -n -C4 -F -e $(quote "$text") $(quote "$dir")"
    done
  done
}

echo "cores_bench: $(nproc) CPUs, median of $runs rounds, warm cache, output through a pipe"
for i in "${!programs[@]}"; do
  echo "  ${our_names[$i]}: ${programs[$i]} ($("${programs[$i]}" --version 2>/dev/null | head -n1))"
done
for peer in rg ugrep grep bfs hyperfine; do
  command -v "$peer" >/dev/null 2>&1 && echo "  $peer: $("$peer" --version 2>/dev/null | head -n1)"
done
echo "  load average (1, 5, 15 min) at the start: $(uptime | sed "s/.*load average: *//")"
echo "ratio columns: quarrix-find's time / this line's; below 1 means quarrix-find took less"
load() { uptime | sed 's/.*load average: *\([^,]*\).*/load \1/'; }
header=$(printf '%-46s %-12s %8s %8s %9s' row program "wall s" "cpu s" lines)
for i in "${!programs[@]}"; do
  letter=${our_names[$i]#quarrix }
  [ ${#programs[@]} -eq 2 ] || letter=""
  header+=$(printf '  %6s %6s' "wall${letter:+ $letter}" "cpu${letter:+ $letter}")
done

IFS=, read -r -a mode_list <<<"$modes"
for mode in "${mode_list[@]}"; do
  case $mode in
    threads | j1)
      echo
      echo "== $mode ($(load))"
      echo "$header"
      prefix=""
      rows "$mode" ;;
    scaling)
      for cpu_set in $cpu_sets; do
        echo
        if [ "$cpu_set" = all ]; then prefix=""; echo "== scaling: all $(nproc) CPUs ($(load))"
        else prefix="taskset -c $cpu_set "; echo "== scaling: taskset -c $cpu_set ($(load))"; fi
        echo "$header"
        rows scaling
      done
      prefix="" ;;
    busy)
      for ((i = 0; i < $(nproc); i++)); do
        (while :; do :; done) &
        busy_loops+=($!)
      done
      echo
      echo "== busy: beside ${#busy_loops[@]} busy loops ($(load))"
      echo "$header"
      prefix=""
      rows busy
      stop_busy_loops ;;
    *) echo "cores_bench: unknown mode $mode (threads, j1, scaling, busy)" >&2; exit 2 ;;
  esac
done
if [ -s "$work/scaling" ]; then
  echo
  echo "== scaling, wall/CPU seconds by the CPUs taskset allows"
  awk -F'\t' -v sets="$cpu_sets" '
    BEGIN { n = split(sets, set, " "); printf "%-34s %-12s", "row", "program"
            for (i = 1; i <= n; i++) printf " %13s", set[i]; print "" }
    { key = $1 SUBSEP $2; if (!(key in seen)) { seen[key] = 1; order[++rows] = key }
      cell[key, $3] = $4 }
    END { for (r = 1; r <= rows; r++) { split(order[r], part, SUBSEP)
            printf "%-34s %-12s", (part[1] == last ? "" : part[1]), part[2]; last = part[1]
            for (i = 1; i <= n; i++) printf " %13s", ((order[r], set[i]) in cell ? cell[order[r], set[i]] : "-")
            print "" } }' "$work/scaling"
fi
echo
echo "load average (1, 5, 15 min) at the end: $(uptime | sed "s/.*load average: *//")"
