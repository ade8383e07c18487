#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the smoke test on a real X server: the one in DISPLAY, or else an Xvfb
# started here for the length of the run. Then checks that the program file
# itself starts and shows its frame there.
# Usage: run_smoke_test.sh SMOKE_TEST_PROGRAM QUARRIX_PROGRAM SCREENSHOT.png
set -euo pipefail
smoke_test=$1 quarrix=$2 screenshot=$3

xvfb_pid=
quarrix_pid=
cleanup() {
  [ -n "$quarrix_pid" ] && kill "$quarrix_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT

if [ -z "${DISPLAY:-}" ]; then
  display_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$display_file" 2>/dev/null &
  xvfb_pid=$!
  for _ in $(seq 1 600); do
    [ -s "$display_file" ] && break
    sleep 0.1
  done
  [ -s "$display_file" ] || { echo "Xvfb did not start" >&2; exit 1; }
  export DISPLAY=":$(head -n1 "$display_file")"
  rm -f "$display_file"
fi
export QT_QPA_PLATFORM=xcb

timeout 60 "$smoke_test" "$screenshot"

# The program file: it starts, its frame appears under its caption, and it
# stays up until told to go.
"$quarrix" &
quarrix_pid=$!
for _ in $(seq 1 600); do
  xwininfo -root -tree 2>/dev/null | grep -q '"Quarrix v1.0 Build 7"' && break
  kill -0 "$quarrix_pid" 2>/dev/null || { echo "quarrix ended at start" >&2; exit 1; }
  sleep 0.1
done
xwininfo -root -tree | grep -q '"Quarrix v1.0 Build 7"' || { echo "no Quarrix frame" >&2; exit 1; }
echo "quarrix started and showed its frame"
