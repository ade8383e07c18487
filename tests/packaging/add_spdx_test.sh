#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# scripts/add-spdx on a scratch tree: each kind of source file gets the line
# in its own comment form and in the right place, other files stay as they
# are, a second run changes nothing, and --check names what lacks the line.
# Usage: add_spdx_test.sh ADD_SPDX_SCRIPT
set -euo pipefail
add_spdx=$1
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
line='SPDX-License-Identifier: GPL-3.0-or-later'

mkdir -p "$tree/src" "$tree/build/src" "$tree/tools"
printf '#include "a.h"\n' >"$tree/src/a.cpp"
printf '#pragma once\n' >"$tree/src/a.h"
: >"$tree/src/empty.h"
printf 'add_library(a a.cpp)\n' >"$tree/src/CMakeLists.txt"
printf 'set(x 1)\n' >"$tree/tools/x.cmake"
printf '#!/usr/bin/env bash\necho run\n' >"$tree/tools/run"
printf '#!/usr/bin/env python3\nprint(1)\n' >"$tree/tools/draw.py"
printf '#!/bin/sh\n# %s\nexit 0\n' "$line" >"$tree/tools/done.sh"
printf 'plain notes\n' >"$tree/notes.txt"
printf 'int generated;\n' >"$tree/build/src/gen.cpp"
chmod +x "$tree/tools/run"

fail() { echo "FAIL: $*" >&2; exit 1; }
expect_head() {  # FILE LINE1 [LINE2]
  local file=$1; shift
  local i=1
  for want in "$@"; do
    got=$(sed -n "${i}p" "$tree/$file")
    [ "$got" = "$want" ] || fail "$file line $i: '$got', expected '$want'"
    i=$((i + 1))
  done
}

"$add_spdx" --check "$tree" >"$tree/check.out" && fail "--check passed on a tree without the line"
grep -qx 'no SPDX line: src/a.cpp' "$tree/check.out" || fail "--check did not name src/a.cpp"

"$add_spdx" "$tree"
expect_head src/a.cpp "// $line" '#include "a.h"'
expect_head src/a.h "// $line" '#pragma once'
expect_head src/empty.h "// $line"
expect_head src/CMakeLists.txt "# $line" 'add_library(a a.cpp)'
expect_head tools/x.cmake "# $line" 'set(x 1)'
expect_head tools/run '#!/usr/bin/env bash' "# $line" 'echo run'
expect_head tools/draw.py '#!/usr/bin/env python3' "# $line" 'print(1)'
expect_head tools/done.sh '#!/bin/sh' "# $line" 'exit 0'
[ "$(cat "$tree/notes.txt")" = 'plain notes' ] || fail "notes.txt was changed"
[ "$(cat "$tree/build/src/gen.cpp")" = 'int generated;' ] || fail "the build folder was touched"
[ -x "$tree/tools/run" ] || fail "tools/run lost its execute bit"

before=$(cd "$tree" && find . -type f ! -name check.out -exec md5sum {} + | sort)
"$add_spdx" "$tree"
after=$(cd "$tree" && find . -type f ! -name check.out -exec md5sum {} + | sort)
[ "$before" = "$after" ] || fail "a second run changed files"
"$add_spdx" --check "$tree" || fail "--check failed after the lines were added"
echo "add-spdx: every kind placed, second run idempotent"
