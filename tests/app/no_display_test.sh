#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Started where no window can open, the program says so in one line and
# ends with status 1, not with Qt's abort.
# Usage: no_display_test.sh QUARRIX
set -uo pipefail
program=$1
fail() { echo "FAIL: $*" >&2; exit 1; }
run() {
  env -u DISPLAY -u WAYLAND_DISPLAY -u WAYLAND_SOCKET -u QT_QPA_PLATFORM "$@" "$program" \
    >"$out" 2>"$err" </dev/null
  status=$?
}
out=$(mktemp) err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT

run
[ "$status" -eq 1 ] || fail "no display: status $status; stderr: $(cat "$err")"
[ "$(cat "$err")" = "quarrix: no display: set DISPLAY or WAYLAND_DISPLAY, or run it under xvfb-run" ] \
  || fail "no display: stderr was: $(cat "$err")"
[ ! -s "$out" ] || fail "no display: stdout was: $(cat "$out")"

# A display that is named but not there: Qt's own lines name it.
run DISPLAY=:4711
[ "$status" -eq 1 ] || fail "absent display: status $status; stderr: $(cat "$err")"
grep -q ':4711' "$err" || fail "absent display: stderr does not name it: $(cat "$err")"
tail -n 1 "$err" | grep -qx 'quarrix: cannot open a window on the display that DISPLAY or WAYLAND_DISPLAY names' \
  || fail "absent display: stderr was: $(cat "$err")"
echo "no display: one line and status 1"
