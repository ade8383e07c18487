#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Every shipped catalogue translates every text of the sources: lupdate, run
# as the build's update_translations runs it but on a copy, finds no text
# that is new to a catalogue or left unfinished there. Nor does it change the
# copy otherwise: lupdate sorts the contexts by name, so a context added by
# hand or by a merge out of that order would show as a reordering of the
# whole file the next time anybody updates the catalogues.
# Usage: catalogues_complete_test.sh LUPDATE CATALOGUE... -- SOURCE...
set -euo pipefail
lupdate=$1
shift
catalogues=()
while [ "$1" != "--" ]; do catalogues+=("$1"); shift; done
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failed=0
for catalogue in "${catalogues[@]}"; do
  copy=$work/${catalogue##*/}
  cp "$catalogue" "$copy"
  "$lupdate" -silent -locations none "$@" -ts "$copy" >"$work/lupdate.log" 2>&1 \
    || { cat "$work/lupdate.log" >&2; echo "FAIL: lupdate failed on ${catalogue##*/}" >&2; exit 1; }
  # Each message whose translation is marked unfinished, by its source text.
  missing=$(python3 - "$copy" <<'PYTHON'
import sys
import xml.etree.ElementTree as tree
for context in tree.parse(sys.argv[1]).getroot().iter("context"):
    for message in context.iter("message"):
        if message.find("translation").get("type") == "unfinished":
            print("  %s: %s" % (context.findtext("name"), message.findtext("source")))
PYTHON
)
  if [ -n "$missing" ]; then
    echo "FAIL: ${catalogue##*/} lacks these texts (cmake --build BUILD --target update_translations, then translate them):" >&2
    echo "$missing" >&2
    failed=1
  elif ! cmp -s "$catalogue" "$copy"; then
    echo "FAIL: ${catalogue##*/} is not as lupdate writes it (cmake --build BUILD --target update_translations):" >&2
    diff -u "$catalogue" "$copy" | head -40 >&2 || true
    failed=1
  else
    echo "${catalogue##*/}: every text translated"
  fi
done
exit "$failed"
