#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The first search after boot: every run starts with the page cache dropped,
# so the figures are those of reading from the disk. quarrix-find beside rg,
# rg -j1 and grep -r on a rare text, and the listing of *.h beside find and
# rg --files. Each figure is the median of RUNS cold runs (wall seconds, and
# the CPU seconds of the process tree beside it).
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

# Prints "WALL CPU LINES", each the median of the cold runs.
median_cold() {
  local command=$1 walls=() cpus=() lines=0 out
  for ((i = 0; i < runs; i++)); do
    drop_cache
    out=$( { TIMEFORMAT='%R %U %S'; time bash -c "$command 2>/dev/null | wc -l" ; } 2>&1 )
    lines=$(head -n1 <<<"$out")
    read -r wall user sys < <(tail -n1 <<<"$out")
    walls+=("$wall")
    cpus+=("$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.3f", u + s }')")
  done
  local middle=$((runs / 2 + 1))
  printf '%s %s %s\n' "$(printf '%s\n' "${walls[@]}" | sort -n | sed -n "${middle}p")" \
    "$(printf '%s\n' "${cpus[@]}" | sort -n | sed -n "${middle}p")" "$lines"
}

# compare TITLE QUARRIX_COMMAND NAME COMMAND [NAME COMMAND]...
compare() {
  local title=$1 ours=$2
  shift 2
  read -r our_wall our_cpu our_lines < <(median_cold "$ours")
  printf '%-34s %-13s %7.2f s wall %7.2f s CPU %9d lines\n' "$title" quarrix-find "$our_wall" "$our_cpu" "$our_lines"
  while [ $# -gt 0 ]; do
    local name=$1 command=$2
    shift 2
    if ! command -v "${command%% *}" >/dev/null 2>&1; then
      printf '%-34s %-13s not installed (scripts/install-deps bench)\n' "" "$name"
      continue
    fi
    read -r wall cpu lines < <(median_cold "$command")
    printf '%-34s %-13s %7.2f s wall %7.2f s CPU %9d lines   ratio %.2f\n' "" "$name" "$wall" "$cpu" "$lines" \
      "$(awk -v a="$our_wall" -v b="$wall" 'BEGIN { print (b > 0 ? a / b : 0) }')"
  done
}

dir=$(quote "$folder")
echo "cold cache, median of $runs runs; ratio = quarrix-find / peer (wall), below 1 means quarrix-find is faster"
compare "search \"$text\" in $folder" "$program -s $(quote "$folder/*.*") $(quote "$text")" \
  rg "rg -uuu -n -i -F -C4 -e $(quote "$text") $dir" \
  "rg -j1" "rg -j1 -uuu -n -i -F -C4 -e $(quote "$text") $dir" \
  "grep -r" "grep -r -n -i -F -C4 -e $(quote "$text") $dir"
compare "list $folder/*.h" "$program -s $(quote "$folder/*.h")" \
  find "find $dir -iname '*.h' -printf '%s %p\n'" \
  "rg --files" "rg --files -uuu --iglob '*.h' $dir"
