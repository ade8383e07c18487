#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# quarrix-find as a whole process beside grep, ripgrep and find doing the same
# work in the same run: listing *.h, and searching a rare text, "deprecated"
# and "return" with four lines of context, rg on all its threads and on one.
# Warm cache: every command runs once before it is timed; each figure is the
# median of RUNS runs, wall seconds with the CPU seconds of the same run.
# Output always goes through a pipe (grep stops at its first match when
# writing to /dev/null).
#
#   bench/cli_bench.sh [PROGRAM [FOLDER...]]     (RUNS=5 by default)
set -euo pipefail

program=${1:-build/cli/quarrix-find}
shift || true
folders=("$@")
[ ${#folders[@]} -gt 0 ] || folders=(/usr/include /usr/share)
runs=${RUNS:-5}
[ -x "$program" ] || { echo "no quarrix-find at $program; build it first" >&2; exit 2; }
have_rg=0
command -v rg >/dev/null 2>&1 && have_rg=1

quote() { printf "'%s'" "${1//\'/\'\\\'\'}"; }

# Prints "SECONDS CPU LINES": the median wall time of the command piped
# into wc -l, and the CPU seconds (user and system, the whole pipeline) of
# that same run.
median_of() {
  local command=$1 runs_out=() lines out wall user sys
  lines=$(bash -c "$command 2>/dev/null | wc -l")
  for ((i = 0; i < runs; i++)); do
    out=$( { TIMEFORMAT='%R %U %S'; time bash -c "$command 2>/dev/null | wc -l" >/dev/null; } 2>&1 )
    read -r wall user sys < <(tail -n1 <<<"$out")
    runs_out+=("$wall $(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.3f", u + s }')")
  done
  local middle
  middle=$(printf '%s\n' "${runs_out[@]}" | sort -n | sed -n "$((runs / 2 + 1))p")
  printf '%s %d\n' "$middle" "$lines"
}

# compare TITLE QUARRIX_COMMAND NAME COMMAND [NAME COMMAND]...
compare() {
  local title=$1 ours=$2
  shift 2
  read -r our_time our_cpu our_lines < <(median_of "$ours")
  printf '%-40s %-13s %8.3f s  cpu %7.3f s %9d lines\n' "$title" quarrix-find "$our_time" \
    "$our_cpu" "$our_lines"
  while [ $# -gt 0 ]; do
    local name=$1 command=$2
    shift 2
    read -r time cpu lines < <(median_of "$command")
    printf '%-40s %-13s %8.3f s  cpu %7.3f s %9d lines   ratio %.2f, cpu %.2f\n' "" "$name" \
      "$time" "$cpu" "$lines" \
      "$(awk -v a="$our_time" -v b="$time" 'BEGIN { print (b > 0 ? a / b : 0) }')" \
      "$(awk -v a="$our_cpu" -v b="$cpu" 'BEGIN { print (b > 0 ? a / b : 0) }')"
  done
}

echo "median of $runs warm runs; ratio = quarrix-find / peer, below 1 means quarrix-find is faster"
for folder in "${folders[@]}"; do
  folder=${folder%/}
  dir=$(quote "$folder")
  compare "list $folder/*.h, subfolders" "$program -r $(quote "$folder/*.h")" \
    find "find $dir -iname '*.h' -printf '%s %p\n'"
  for text in "qzxjvwk rare" deprecated return; do
    peers=(grep "grep -r -n -i -F -C4 -e $(quote "$text") $dir")
    [ $have_rg -eq 1 ] && peers+=(rg "rg -uuu -n -i -F -C4 -e $(quote "$text") $dir"
      "rg -j1" "rg -j1 -uuu -n -i -F -C4 -e $(quote "$text") $dir")
    compare "search \"$text\" in $folder" "$program -r $(quote "$folder/*.*") $(quote "$text")" \
      "${peers[@]}"
  done
done
