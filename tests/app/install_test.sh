#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# cmake --install puts the program, its icon and its desktop entry where a
# desktop finds them, and the entry names the program and icon installed.
# Usage: install_test.sh BUILD_DIR
set -euo pipefail
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$1" --prefix "$prefix" >/dev/null

entry=$prefix/share/applications/quarrix.desktop
for file in "$prefix/bin/quarrix" "$entry" \
            "$prefix"/share/icons/hicolor/{16x16,32x32,48x48,64x64,128x128}/apps/quarrix.png; do
  [ -f "$file" ] || { echo "not installed: ${file#"$prefix"/}" >&2; exit 1; }
done
[ -x "$prefix/bin/quarrix" ] || { echo "bin/quarrix is not executable" >&2; exit 1; }
grep -qx 'Exec=quarrix' "$entry" || { echo "the entry does not start quarrix" >&2; exit 1; }
grep -qx 'Icon=quarrix' "$entry" || { echo "the entry does not name the icon" >&2; exit 1; }
grep -qx 'Type=Application' "$entry" || { echo "the entry is no application" >&2; exit 1; }
echo "installed: program, icon, desktop entry"
