#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Each install component holds its own program and nothing of the other's,
# and what the desktop, the software centre and man read passes their checks.
# Usage: components_test.sh BUILD_DIR
set -euo pipefail
build=$1
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

for component in gui cli; do
  cmake --install "$build" --prefix "$root/$component" --component "$component" >/dev/null
done
gui=$root/gui cli=$root/cli

for file in bin/quarrix share/applications/quarrix.desktop share/man/man1/quarrix.1 \
            share/icons/hicolor/{16x16,24x24,32x32,48x48,64x64,128x128,256x256}/apps/quarrix.png \
            share/icons/hicolor/scalable/apps/quarrix.svg; do
  [ -f "$gui/$file" ] || fail "gui lacks $file"
done
for file in bin/quarrix-find share/man/man1/quarrix-find.1; do
  [ -f "$cli/$file" ] || fail "cli lacks $file"
done
[ ! -e "$gui/bin/quarrix-find" ] || fail "gui holds quarrix-find"
[ -z "$(find "$cli" -name 'quarrix' -o -name 'quarrix.*' -o -name '*.png' -o -name '*.svg')" ] \
  || fail "cli holds a part of the window program"

desktop-file-validate "$gui/share/applications/quarrix.desktop"

metainfo=("$gui"/share/metainfo/*.metainfo.xml)
[ ${#metainfo[@]} -eq 1 ] && [ -f "${metainfo[0]}" ] || fail "gui holds no single metainfo file"
appstreamcli validate --no-net "${metainfo[0]}"
# The listing must name the entry and the program that the package installs.
launchable=$(sed -n 's:.*<launchable type="desktop-id">\(.*\)</launchable>.*:\1:p' "${metainfo[0]}")
[ -f "$gui/share/applications/$launchable" ] || fail "the listing launches '$launchable', not installed"
binary=$(sed -n 's:.*<binary>\(.*\)</binary>.*:\1:p' "${metainfo[0]}")
[ -x "$gui/bin/$binary" ] || fail "the listing provides '$binary', not installed"

for page in "$gui/share/man/man1/quarrix.1" "$cli/share/man/man1/quarrix-find.1"; do
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "${page##*/}: $warnings"
done
echo "components: gui and cli apart; entry, listing and manual pages valid"
