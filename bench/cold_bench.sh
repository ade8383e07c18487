#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The first search after boot: every run starts with the page cache dropped,
# so the figures are those of reading from the disk. quarrix-find beside rg,
# rg -j1 and grep -r on a rare text, and the listing of *.h beside find and
# rg --files. Each figure is the median of RUNS cold runs (wall seconds, and
# the CPU seconds of the process tree beside it), the programs taking turns.
#
#   sudo bench/cold_bench.sh [PROGRAM [FOLDER]]     (RUNS=3, FOLDER=/usr/share)
#
# Dropping the cache needs root; anyone else is told so and nothing runs.
set -euo pipefail

program=${1:-build/cli/quarrix-find}
folder=${2:-/usr/share}
folder=${folder%/}
runs=${RUNS:-3}
text="qzxjvwk rare"
[ -x "$program" ] || { echo "no quarrix-find at $program; build it first" >&2; exit 2; }
if [ "$(id -u)" -ne 0 ] || ! [ -w /proc/sys/vm/drop_caches ]; then
  echo "cold_bench: skipped: dropping the page cache needs root (and a writable /proc/sys/vm/drop_caches)"
  exit 0
fi

quote() { printf "'%s'" "${1//\'/\'\\\'\'}"; }
drop_cache() { sync; echo 3 >/proc/sys/vm/drop_caches; }

# One cold run: prints "WALL CPU LINES".
cold_run() {
  local out wall user sys
  drop_cache
  out=$( { TIMEFORMAT='%R %U %S'; time bash -c "$1 2>/dev/null | wc -l" ; } 2>&1 )
  read -r wall user sys < <(tail -n1 <<<"$out")
  printf '%s %s %s\n' "$wall" "$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.3f", u + s }')" \
    "$(head -n1 <<<"$out")"
}

median() { sort -n | sed -n "$((runs / 2 + 1))p"; }

# compare TITLE QUARRIX_COMMAND NAME COMMAND [NAME COMMAND]...
# The runs take turns (every command once, then again), so that a disk or a
# machine that changes pace during the benchmark weighs on all alike.
compare() {
  local title=$1 names=(quarrix-find) commands=("$2")
  shift 2
  while [ $# -gt 0 ]; do
    if command -v "${2%% *}" >/dev/null 2>&1; then
      names+=("$1")
      commands+=("$2")
    else
      printf '%-34s %-13s not installed (scripts/install-deps bench)\n' "" "$1"
    fi
    shift 2
  done
  local results=() i c
  for ((i = 0; i < runs; i++)); do
    for c in "${!commands[@]}"; do results+=("$c $(cold_run "${commands[$c]}")"); done
  done
  local our_wall="" wall cpu lines
  for c in "${!commands[@]}"; do
    wall=$(printf '%s\n' "${results[@]}" | awk -v c="$c" '$1 == c { print $2 }' | median)
    cpu=$(printf '%s\n' "${results[@]}" | awk -v c="$c" '$1 == c { print $3 }' | median)
    lines=$(printf '%s\n' "${results[@]}" | awk -v c="$c" '$1 == c { print $4 }' | tail -n1)
    if [ "$c" -eq 0 ]; then
      our_wall=$wall
      printf '%-34s %-13s %7.2f s wall %7.2f s CPU %9d lines\n' "$title" "${names[$c]}" "$wall" "$cpu" "$lines"
    else
      printf '%-34s %-13s %7.2f s wall %7.2f s CPU %9d lines   ratio %.2f\n' "" "${names[$c]}" "$wall" \
        "$cpu" "$lines" "$(awk -v a="$our_wall" -v b="$wall" 'BEGIN { print (b > 0 ? a / b : 0) }')"
    fi
  done
}

dir=$(quote "$folder")
echo "cold cache, median of $runs runs; ratio = quarrix-find / peer (wall), below 1 means quarrix-find is faster"
compare "search \"$text\" in $folder" "$program -r $(quote "$folder/*.*") $(quote "$text")" \
  rg "rg -uuu -n -i -F -C4 -e $(quote "$text") $dir" \
  "rg -j1" "rg -j1 -uuu -n -i -F -C4 -e $(quote "$text") $dir" \
  "grep -r" "grep -r -n -i -F -C4 -e $(quote "$text") $dir"
compare "list $folder/*.h" "$program -r $(quote "$folder/*.h")" \
  find "find $dir -iname '*.h' -printf '%s %p\n'" \
  "rg --files" "rg --files -uuu --iglob '*.h' $dir"
